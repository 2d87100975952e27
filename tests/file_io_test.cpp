#include "platform/file_io.h"
#include "support/small_file_system.h"
#include "support/transfer_rig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WriteFileSafely, AShortWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PrintOut.bmp");
    WriteFile(path, QByteArray(100, 'a'));
    std::optional<QString> failure;
    {
        const FileSizeLimit full(1000);
        failure = platform::WriteFileSafely(path, QByteArray(5000, 'b'));
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(*failure, "Unknown error");
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_EQ(ReadFile(path), QByteArray(100, 'a'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PrintOut.bmp"});
}

TEST(WriteFileSafely, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tolvane.ini");
    WriteFile(path, QByteArray(5000, 'a'));
    EXPECT_FALSE(platform::WriteFileSafely(path, "short").has_value());
    EXPECT_EQ(ReadFile(path), "short");
    EXPECT_TRUE(platform::WriteFileSafely(dir.filePath("missing/x"), "x").has_value());
}

}  // namespace

namespace {

// Links in the user's directory that point elsewhere: what is written there replaces the
// link, and nothing elsewhere changes.
TEST(WriteFileSafely, ReplacesALinkAndNeverWritesWhereItPoints)
{
    const struct {
        const char* what;
        const char* pointsTo;  // relative to the other directory
        bool exists;
    } cases[] = {
        {"a link to a file elsewhere", "theirs.txt", true},
        {"a dangling link", "DANG.P81", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir, elsewhere;
        if (c.exists) WriteFile(elsewhere.filePath(c.pointsTo), "not the user's to change");
        const QMap<QString, QByteArray> before = FilesUnder(elsewhere.path());
        const QString path = dir.filePath("PONG.P81");
        ASSERT_TRUE(QFile::link(elsewhere.filePath(c.pointsTo), path));

        EXPECT_FALSE(platform::WriteFileSafely(path, "new program").has_value()) << c.what;

        EXPECT_FALSE(QFileInfo(path).isSymLink()) << c.what;
        EXPECT_EQ(ReadFile(path), "new program") << c.what;
        EXPECT_EQ(FilesUnder(elsewhere.path()), before) << c.what;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{"PONG.P81"})
            << c.what;
    }
}

// Every reader goes through here: a special file is refused at once (a FIFO without a
// writer would block a plain open for ever, /dev/zero never ends) and a file longer than
// its reader can use is refused before it is read.
TEST(ReadWholeFile, TakesOnlyARegularFileNoLongerThanTheLimit)
{
    QTemporaryDir dir;
    WriteFile(dir.filePath("ten"), "0123456789");
    ASSERT_TRUE(QFile::link(dir.filePath("ten"), dir.filePath("link to ten")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const bool fifo = PlaceFifo(dir.filePath("fifo"));
    ASSERT_TRUE(QFile::link("/dev/zero", dir.filePath("zero")));
    ASSERT_TRUE(QFile::link(dir.filePath("fifo"), dir.filePath("link to fifo")));

    const struct {
        const char* name;
        qint64 limit;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"ten", 10, QByteArray("0123456789")},
        {"link to ten", 10, QByteArray("0123456789")},
        {"ten", 9, std::nullopt},
        {"folder", 100, std::nullopt},
        {"zero", 100, std::nullopt},
        {"fifo", 100, std::nullopt},
        {"link to fifo", 100, std::nullopt},
        {"missing", 100, std::nullopt},
    };
    for (const auto& c : cases) {
        if (!fifo && QString(c.name).contains("fifo")) continue;
        QString error;
        EXPECT_EQ(platform::ReadWholeFile(dir.filePath(c.name), c.limit, &error), c.expected)
            << c.name;
        EXPECT_EQ(error.isEmpty(), c.expected.has_value()) << c.name;
    }
    WriteFile(dir.filePath("empty"), "");
    EXPECT_EQ(platform::ReadWholeFile(dir.filePath("empty"), 10), QByteArray(""));
#ifdef Q_OS_LINUX
    // A file that says it holds nothing is read to its end, and held to the limit all the same.
    const std::optional<QByteArray> version =
        platform::ReadWholeFile(QStringLiteral("/proc/version"), 100000);
    ASSERT_TRUE(version.has_value());
    EXPECT_TRUE(version->startsWith("Linux version ")) << version->constData();
    EXPECT_TRUE(version->endsWith('\n'));
    EXPECT_EQ(platform::ReadWholeFile(QStringLiteral("/proc/version"), 10), std::nullopt);
#endif
}

}  // namespace

// A file whose meaning is its first lines is read for them, whatever follows, and no
// further than the bound when they do not end.
TEST(ReadLeadingLines, ReadsTheLinesAndStopsThere)
{
    QTemporaryDir dir;
    const QByteArray six("a\r\nb\r\nc\nd\re\r\nf\r\n");
    QByteArray junk;
    for (int i = 0; i < 100000; ++i) junk += "junk line\r\n";
    WriteFile(dir.filePath("long"), six + junk);
    WriteFile(dir.filePath("short"), "a\r\nb");
    WriteFile(dir.filePath("wide"), QByteArray(70000, 'x') + "\r\n");
    WriteFile(dir.filePath("lf after the last cr"), "a\rb\rc\rd\re\rf\r\ng\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    const struct {
        const char* name;
        std::optional<QByteArray> expected;
    } cases[] = {
        {"long", six.chopped(1)},  // the sixth line ends at its CR
        {"short", QByteArray("a\r\nb")},
        {"wide", std::nullopt},  // its first line alone runs past the bound
        {"lf after the last cr", QByteArray("a\rb\rc\rd\re\rf\r")},
        {"folder", std::nullopt},
        {"missing", std::nullopt},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_EQ(platform::ReadLeadingLines(dir.filePath(c.name), 6, 64 * 1024, &error),
                  c.expected)
            << c.name;
        EXPECT_EQ(error.isEmpty(), c.expected.has_value()) << c.name;
    }
}
