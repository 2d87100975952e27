// The MIME package: update-mime-database takes it without a word, and the toolkit's MIME
// database (what file managers built on it use) then names ZX81 and ZX80 program files
// by what they are, while Pascal source and object code keep their own types. The
// database is built in a folder of the test's own from the desktop's types and the
// package, as installing the package builds the system's.
#include "support/basic_program.h"
#include "support/transfer_rig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(MimePackage, ProgramFilesAreKnownByTheirTypesAndOthersKeepTheirs)
{
    if (QStandardPaths::findExecutable("update-mime-database").isEmpty())
        FAIL() << "update-mime-database not found (Debian package shared-mime-info)";
    QTemporaryDir data;
    const QString mime = data.filePath("share/mime");
    ASSERT_TRUE(QDir().mkpath(mime + "/packages"));
    ASSERT_TRUE(
        QFile::copy(TOLVANE_MIME_PACKAGE, mime + "/packages/io.github.tolvane.Tolvane.xml"));
    // One database of the desktop's own types and these, as a package installed beside
    // them makes: where two types claim one name (*.p, *.o), the content decides.
    const QString shared = "/usr/share/mime/packages/freedesktop.org.xml";
    ASSERT_TRUE(QFile::copy(shared, mime + "/packages/freedesktop.org.xml"))
        << shared.toStdString() << " (Debian package shared-mime-info)";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_DIRS", data.filePath("share"));
    env.insert("XDG_DATA_HOME", data.filePath("home"));
    env.insert("PKGSYSTEM_ENABLE_FSYNC", "0");  // a test folder needs no syncing

    QProcess update;
    update.setProcessEnvironment(env);
    update.start("update-mime-database", {mime});
    ASSERT_TRUE(update.waitForFinished(60000));
    EXPECT_EQ(update.exitCode(), 0);
    EXPECT_EQ(update.readAllStandardError(), "");
    EXPECT_EQ(update.readAllStandardOutput(), "");

    const QByteArray zx81 = basic_program::Zx81Image(basic_program::Zx81Line(10, "\xEA"));
    const QByteArray zx80 = basic_program::Zx80Image(basic_program::Zx80Line(10, "\xFE"));
    const QString zx81Type =
        "application/x-zx81-program\tZX81 program\tio.github.tolvane.Tolvane"
        "\tapplication-x-executable";
    const QString zx80Type =
        "application/x-zx80-program\tZX80 program\tio.github.tolvane.Tolvane"
        "\tapplication-x-executable";
    const struct {
        QString name;
        QByteArray bytes;
        QString type;
    } cases[] = {
        {"GAME.P", zx81, zx81Type},
        {"game.p", zx81, zx81Type},
        {"GAME.P81", QByteArray("\xA6", 1) + zx81, zx81Type},
        {"GAME.81", zx81, zx81Type},
        {"PONG.O", zx80, zx80Type},
        {"PONG.80", zx80, zx80Type},
        {"PONG.P80", zx80, zx80Type},
        {"hello.p", "program Hello;\nbegin\n  writeln('Hello')\nend.\n", "text/x-pascal"},
        {"main.o",
         QByteArray("\x7F"
                    "ELF\x02\x01\x01",
                    7) +
             QByteArray(9, 0) + QByteArray("\x01\x00", 2) + QByteArray(46, 0),
         "application/x-object"},
    };
    QTemporaryDir files;
    QStringList names;
    for (const auto& c : cases) {
        WriteFile(files.filePath(c.name), c.bytes);
        names << files.filePath(c.name);
    }
    QProcess query;
    query.setProcessEnvironment(env);
    query.start(TOLVANE_MIME_TYPE_OF, names);
    ASSERT_TRUE(query.waitForFinished(60000));
    const QStringList lines = QString::fromUtf8(query.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].type.contains('\t'))
            EXPECT_EQ(lines[qsizetype(i)], cases[i].type) << cases[i].name.toStdString();
        else
            EXPECT_TRUE(lines[qsizetype(i)].startsWith(cases[i].type + '\t'))
                << cases[i].name.toStdString() << ": " << lines[qsizetype(i)].toStdString();
    }
}

}  // namespace
