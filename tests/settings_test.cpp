#include "app/settings.h"

#include <gtest/gtest.h>

using app::FormatSettings;
using app::ParseSettings;
using app::StoredSettings;

namespace {

const QString kProgramDir = QStringLiteral("/opt/tolvane");

TEST(Settings, FirstRunTakesTheDefaults)
{
    const StoredSettings s = ParseSettings(std::nullopt, kProgramDir).settings;
    EXPECT_EQ(s.DefaultPath, kProgramDir);
    EXPECT_EQ(s.PcPathMode, 0);
    EXPECT_FALSE(s.showOptions);
    EXPECT_FALSE(s.showPrintout);
    EXPECT_EQ(s.zx81Format, "P81");
    EXPECT_EQ(s.zx80Format, "P80");
}

TEST(Settings, WrittenFileIsByteExactAndReadsBack)
{
    StoredSettings s;
    s.DefaultPath = "/home/u/zx/";
    s.PcPathMode = 1;
    s.showOptions = true;
    s.showPrintout = false;
    s.zx81Format = "P";
    s.zx80Format = "O";
    const QByteArray bytes = FormatSettings(s);
    EXPECT_EQ(bytes, QByteArray("/home/u/zx/\r\n 1 \r\nTrue\r\nFalse\r\nP\r\nO\r\n"));

    const StoredSettings back = ParseSettings(bytes, kProgramDir).settings;
    EXPECT_EQ(back.DefaultPath, s.DefaultPath);
    EXPECT_EQ(back.PcPathMode, 1);
    EXPECT_TRUE(back.showOptions);
    EXPECT_FALSE(back.showPrintout);
    EXPECT_EQ(back.zx81Format, "P");
    EXPECT_EQ(back.zx80Format, "O");

    s.PcPathMode = -1;
    EXPECT_TRUE(FormatSettings(s).contains("\r\n-1 \r\n"));
}

TEST(Settings, DirectoryNamesSurviveInUtf8)
{
    StoredSettings s;
    s.DefaultPath = QString::fromUtf8("/home/u/Spiele für £/");
    EXPECT_EQ(ParseSettings(FormatSettings(s), kProgramDir).settings.DefaultPath, s.DefaultPath);
}

// A directory name is bytes: one the file names cannot stand for is not replaced by
// another (the bytes turned into U+FFFD would name a directory that is not the user's).
TEST(Settings, ADirectoryThatIsNoValidNameLeavesTheFileUnused)
{
    const QByteArray file("/home/u/caf\xe9/\r\n 1 \r\nTrue\r\nTrue\r\nP\r\nO\r\n");
    const app::SettingsRead read = ParseSettings(file, kProgramDir);
    EXPECT_FALSE(read.notUsed.isEmpty());
    EXPECT_EQ(read.settings.DefaultPath, kProgramDir);
    EXPECT_EQ(read.settings.PcPathMode, 0);
    EXPECT_FALSE(read.settings.showOptions);
    EXPECT_EQ(read.settings.zx81Format, "P81");

    // Junk past the six lines, or on lines 2 to 6, is no reason to leave the file unused.
    const QByteArray rest("/home/u/zx/\r\n\xff\r\nTrue\r\nFalse\r\nP\r\nO\r\n\xfe\xfe");
    EXPECT_TRUE(ParseSettings(rest, kProgramDir).notUsed.isEmpty());
    EXPECT_EQ(ParseSettings(rest, kProgramDir).settings.DefaultPath, "/home/u/zx/");
}

TEST(Settings, ShortAndDamagedFilesKeepTheirDefaults)
{
    struct Case {
        const char* file;
        const char* path;
        int mode;
        bool options;
        bool printout;
        const char* zx81;
        const char* zx80;
    };
    const Case cases[] = {
        {"/zx/\r\n", "/zx/", 0, false, false, "P81", "P80"},
        {"/zx/", "/zx/", 0, false, false, "P81", "P80"},  // no CR at the end of the file
        {"/zx/\r\n1\r\n", "/zx/", 1, false, false, "P81", "P80"},
        {"/zx/\r\n 1 \r\ntrue\r\n0\r\np81\r\no\r\n", "/zx/", 1, true, false, "P81", "P80"},
        {"/zx/\r\nabc\r\n\r\nFALSE\r\nP\r\nP80\r\n", "/zx/", 0, true, false, "P", "P80"},
        {"/zx/\r\n1.5\r\nmaybe\r\n-2\r\n", "/zx/", 2, true, true, "P81", "P80"},
        {"/zx/\r\n0.5\r\n", "/zx/", 0, false, false, "P81", "P80"},
        {"/zx/\r\n2.5\r\n", "/zx/", 2, false, false, "P81", "P80"},
        {"/zx/\r\n99999\r\n", "/zx/", 0, false, false, "P81", "P80"},
        {"/zx/\r\n-7\r\n", "/zx/", -7, false, false, "P81", "P80"},
        {"/zx/\r\n  3e1x\r\n", "/zx/", 30, false, false, "P81", "P80"},
        {"/zx/\r1\r", "/zx/", 1, false, false, "P81", "P80"},  // CR alone ends a line too
        // A file edited where lines end in LF alone, or with both kinds of ending.
        {"/zx/\n 1 \nTrue\nFalse\nP\nO\n", "/zx/", 1, true, false, "P", "O"},
        {"/zx/\n1\r\nFalse\rTrue\n\nO", "/zx/", 1, false, true, "P81", "O"},
        // LF CR is two endings: the empty line between them is line 2, the 1 line 3.
        {"/zx/\n\r1\r\n", "/zx/", 0, true, false, "P81", "P80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const StoredSettings s = ParseSettings(QByteArray(c.file), kProgramDir).settings;
        EXPECT_EQ(s.DefaultPath, c.path);
        EXPECT_EQ(s.PcPathMode, c.mode);
        EXPECT_EQ(s.showOptions, c.options);
        EXPECT_EQ(s.showPrintout, c.printout);
        EXPECT_EQ(s.zx81Format, c.zx81);
        EXPECT_EQ(s.zx80Format, c.zx80);
    }
}

TEST(Settings, EmptyFileIsLikeNoFile)
{
    EXPECT_EQ(ParseSettings(QByteArray(), kProgramDir).settings.DefaultPath, kProgramDir);
}

}  // namespace
