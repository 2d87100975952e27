#include "transfer/directory_listing.h"

#include "platform/paths.h"
#include "support/fakes.h"
#include "support/listing_reader.h"
#include "support/transfer_rig.h"
#include "transfer/transfers.h"
#include "zx81/charset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using platform::PathStyle;

namespace {

// REM followed by the listing entries of names, as lines 20 and 30 hold them.
QByteArray RemOfEntries(const QStringList& names)
{
    QByteArray body(1, char(234));
    for (const QString& name : names) body += zx81::MakeListingEntry(name);
    return body;
}

// A temporary directory the ZX81 can name: no "_" in its path.
class DirectoryListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_FALSE(zx81::MakeListingEntry(dir()).isEmpty())
            << "temporary path without ZX81 form: " << dir().toStdString();
        rig.settings.DefaultPath = dir();
    }
    QString dir() const { return root.path() + u'/'; }
    QStringList entries(const QString& path) const
    {
        return QDir(path).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvane-listing-XXXXXX")};
    Rig rig;
};

}  // namespace

TEST(ListingDirectoryRules, RelativeAndDriveRootedDirectoriesFollowTheDefaultPath)
{
    const struct {
        QString directory;
        QString defaultPath;
        PathStyle style;
        QString listed;
        QString text;
    } cases[] = {
        {"C:\\ZX\\", "D:\\X\\", PathStyle::Windows, "C:\\ZX\\", "C:/ZX/"},
        {".\\GAMES\\", "C:\\ZX\\", PathStyle::Windows, "C:\\ZX\\.\\GAMES\\", "C:/ZX/./GAMES/"},
        {"..\\", "C:\\ZX\\", PathStyle::Windows, "C:\\ZX\\..\\", "C:/ZX/../"},
        {"\\GAMES\\", "C:\\ZX\\", PathStyle::Windows, "C:\\GAMES\\", "C:/GAMES/"},
        {"GAMES\\", "C:\\ZX\\", PathStyle::Windows, "GAMES\\", "GAMES/"},
        {"./GAMES/", "/home/zx/", PathStyle::Posix, "/home/zx/./GAMES/", "/home/zx/./GAMES/"},
        // Without drives "/" is the root already; "\" is an ordinary character there.
        {"/GAMES/", "/home/zx/", PathStyle::Posix, "/GAMES/", "/GAMES/"},
        {"/A\\B/", "/home/zx/", PathStyle::Posix, "/A\\B/", "/A\\B/"},
    };
    for (const auto& c : cases) {
        const QString listed = transfer::ListingDirectory(c.directory, c.defaultPath, c.style);
        EXPECT_EQ(listed, c.listed) << c.directory.toStdString();
        EXPECT_EQ(transfer::ZX81DirectoryText(listed, c.style), c.text)
            << c.directory.toStdString();
    }
}

TEST_F(DirectoryListing, ListsTheProgramFilesInAlphabeticalOrderIgnoringCase)
{
    for (const char* name : {"zeta.P", "Pong.P81", "game.p", "alpha.81", "B.p81", "other.O",
                             "notes.txt", "my_game.p", "GAME.P80", "Directory_Listing.P81"})
        WriteFile(dir() + name, "x");
    QDir(root.path()).mkdir("sub.p");  // a directory is no program file

    transfer::BuildDirectoryListing(rig.context, dir());

    EXPECT_TRUE(rig.messages.shown.empty());
    const QByteArray file = ReadFile(dir() + "Directory_Listing.P81");
    const ReadProgram read = ReadZX81Program(file, true);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    EXPECT_EQ(read.nameHeader, zx81::EncodeZX81Name("Directory_Listing"));
    ASSERT_TRUE(read.line(20) && read.line(30));
    EXPECT_EQ(read.line(20)->body, RemOfEntries({dir().toUpper()}).chopped(1));
    EXPECT_EQ(read.line(30)->body,
              RemOfEntries({"ALPHA.81", "B.P81", "GAME.P", "PONG.P81", "ZETA.P"}));
    EXPECT_EQ(read.line(1)->body, QByteArray::fromHex("ea7676c9"));  // REM, no Tolvane.bin: RET
}

TEST_F(DirectoryListing, DirectoryNamedInTheZX81sUpperCaseIsFoundAndWrittenInto)
{
    QDir(root.path()).mkdir("games");
    WriteFile(dir() + "games/pong.p", "x");
    rig.options.format = "P";

    transfer::BuildDirectoryListing(rig.context, "./GAMES/");

    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(entries(dir() + "games"), QStringList({"Directory_Listing.P", "pong.p"}));
    const ReadProgram read = ReadZX81Program(ReadFile(dir() + "games/Directory_Listing.P"), false);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    ASSERT_TRUE(read.line(20) && read.line(30));
    EXPECT_EQ(read.line(20)->body, RemOfEntries({(dir() + "./GAMES/").toUpper()}).chopped(1));
    EXPECT_EQ(read.line(30)->body, RemOfEntries({"PONG.P"}));
}

TEST_F(DirectoryListing, AnOlderListingIsReplacedWhateverItsSpelling)
{
    WriteFile(dir() + "directory_listing.p81", "stale");
    WriteFile(dir() + "game.p", "x");

    transfer::BuildDirectoryListing(rig.context, dir());

    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(entries(dir()), QStringList({"directory_listing.p81", "game.p"}));
    const ReadProgram read = ReadZX81Program(ReadFile(dir() + "directory_listing.p81"), true);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    ASSERT_TRUE(read.line(30));
    EXPECT_EQ(read.line(30)->body, RemOfEntries({"GAME.P"}));
}

TEST_F(DirectoryListing, AListingOfTheNameThatIsALinkIsReplacedNotWrittenThrough)
{
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath("theirs"), "not the user's listing");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("theirs"), dir() + "Directory_Listing.P81"));

    transfer::BuildDirectoryListing(rig.context, dir());

    EXPECT_TRUE(rig.messages.shown.empty());
    EXPECT_EQ(ReadFile(elsewhere.filePath("theirs")), "not the user's listing");
    EXPECT_FALSE(QFileInfo(dir() + "Directory_Listing.P81").isSymLink());
    EXPECT_TRUE(
        ReadZX81Program(ReadFile(dir() + "Directory_Listing.P81"), true).problems.isEmpty());
}

TEST_F(DirectoryListing, MachineCodeComesFromTolvaneBinInTheProgramDirectory)
{
    QTemporaryDir programDir;
    ASSERT_TRUE(programDir.isValid());
    QByteArray code(300, '\0');
    for (int i = 0; i < code.size(); ++i) code[i] = static_cast<char>(255 - i % 256);
    WriteFile(programDir.path() + "/tolvane.BIN", code);  // found without regard to case
    rig.context.programDir = programDir.path();

    transfer::BuildDirectoryListing(rig.context, dir());

    EXPECT_TRUE(rig.messages.shown.empty());
    const ReadProgram read = ReadZX81Program(ReadFile(dir() + "Directory_Listing.P81"), true);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join("; ").toStdString();
    ASSERT_TRUE(read.line(1));
    EXPECT_EQ(read.line(1)->body, QByteArray::fromHex("ea7676") + code);
    EXPECT_EQ(read.nxtLin, 16817);
}

TEST_F(DirectoryListing, FailuresShowWhyUnderTheTitleAndLeaveNoListingFile)
{
    QDir(root.path()).mkdir("my_games");
    WriteFile(dir() + "my_games/game.p", "x");
    QTemporaryDir unreadableCode;
    ASSERT_TRUE(unreadableCode.isValid());
    QDir(unreadableCode.path()).mkdir("Tolvane.bin");  // there, but no file to read
    // Code that takes the listing past the 16-bit address space.
    QTemporaryDir hugeCode;
    ASSERT_TRUE(hugeCode.isValid());
    WriteFile(hugeCode.path() + "/Tolvane.bin", QByteArray(50000, char(201)));
    // Code no listing could hold, refused before it is read, and a FIFO.
    QTemporaryDir fifoCode, hugerCode;
    const bool fifo = PlaceFifo(fifoCode.filePath("Tolvane.bin"));
    WriteFile(hugerCode.filePath("Tolvane.bin"), QByteArray(65537, char(201)));

    // Every box names the folder or the file it is about.
    const QString listed = "The folder %1 cannot be listed";
    const struct {
        const char* what;
        QString directory;
        QString programDir;
        bool diskFull;
        QString text;
    } cases[] = {
        {"a directory the ZX81 cannot name", dir() + "my_games/", QString(), false,
         listed.arg(dir() + "my_games/")},
        {"a missing directory", dir() + "missing/", QString(), false,
         listed.arg(dir() + "missing/")},
        {"an unreadable Tolvane.bin", dir(), unreadableCode.path(), false,
         unreadableCode.path() + "/Tolvane.bin cannot be read"},
        {"a listing past 65535", dir(), hugeCode.path(), false, listed.arg(dir())},
        {"a Tolvane.bin that is a FIFO", dir(), fifoCode.path(), false,
         fifoCode.path() + "/Tolvane.bin cannot be read"},
        {"a Tolvane.bin larger than the ZX81's memory", dir(), hugerCode.path(), false,
         hugerCode.path() + "/Tolvane.bin cannot be read"},
        {"a full disk", dir(), QString(), true,
         dir() + "directory_listing.p81 cannot be written"},  // the stale one it replaces
    };
    for (const auto& c : cases) {
        if (!fifo && c.programDir == fifoCode.path()) continue;
        Rig rig;
        rig.settings.DefaultPath = dir();
        rig.context.programDir = c.programDir;
        // Listings an earlier run left behind, in each format, which the load would find.
        const bool exists = QDir(c.directory).exists();
        if (exists) {
            WriteFile(c.directory + "directory_listing.p81", "stale");
            WriteFile(c.directory + "Directory_Listing.P", "stale");
        }
        std::optional<FileSizeLimit> limit;
        if (c.diskFull) {
            limit.emplace(64);
            if (!limit->active()) continue;
        }

        transfer::BuildDirectoryListing(rig.context, c.directory);

        limit.reset();
        ASSERT_EQ(rig.messages.shown.size(), 1u) << c.what;
        EXPECT_EQ(rig.messages.shown[0].title, "Tolvane") << c.what;
        EXPECT_EQ(rig.messages.shown[0].text, c.text) << c.what;
        // Under it, the failure's own description.
        EXPECT_FALSE(rig.messages.shown[0].reason.isEmpty()) << c.what;
        EXPECT_EQ(entries(dir()), QStringList()) << c.what;
        EXPECT_EQ(entries(dir() + "my_games"), QStringList({"game.p"})) << c.what;
    }
}
