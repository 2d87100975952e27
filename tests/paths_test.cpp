#include "platform/paths.h"
#include "platform/file_io.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <ostream>

// Readable failures: the text, not its UTF-16 code units.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using platform::FindExisting;
using platform::ListFiles;
using platform::ResolveForWrite;

namespace {

// A temporary directory holding the given files ("Games/pong.p" makes the folder too).
class Tree {
public:
    explicit Tree(std::initializer_list<const char*> files)
    {
        for (const char* file : files) {
            if (QString(file).endsWith(u'/'))
                addDir(file);
            else
                add(file, file);
        }
    }
    void add(const QString& file, const QByteArray& content)
    {
        const QString path = dir_.filePath(file);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << path.toStdString();
        out.write(content);
    }
    void addDir(const QString& dir) { ASSERT_TRUE(QDir().mkpath(dir_.filePath(dir))); }
    QString root() const { return dir_.path() + u'/'; }

private:
    QTemporaryDir dir_;
};

std::optional<QString> Relative(const Tree& tree, const std::optional<QString>& path)
{
    if (!path) return std::nullopt;
    EXPECT_TRUE(path->startsWith(tree.root())) << path->toStdString();
    return path->mid(tree.root().size());
}

}  // namespace

#ifndef Q_OS_WIN

TEST(Paths, FindExistingMatchesEveryComponentWithoutRegardToCase)
{
    Tree tree{"Games/pong.p",    "Games/PONG.P81", "Games/pong.p81",
              "Games/.hidden.p", "Tape",           "tape/a.p"};
    const struct {
        const char* lookup;
        std::optional<QString> found;
    } cases[] = {
        {"GAMES/PONG.P", "Games/pong.p"},
        {"Games/pong.p", "Games/pong.p"},
        // The exact spelling wins over its case variant, whichever comes first.
        {"GAMES/PONG.P81", "Games/PONG.P81"},
        {"games/pong.p81", "Games/pong.p81"},
        // No exact spelling: the first variant in alphabetical order.
        {"GAMES/Pong.P81", "Games/PONG.P81"},
        // A component that more components follow must be a directory.
        {"TAPE/A.P", "tape/a.p"},
        {"TAPE", "Tape"},
        {"GAMES/", "Games/"},
        {"GAMES/./PONG.P", "Games/./pong.p"},
        {"GAMES/../GAMES/PONG.P", "Games/../Games/pong.p"},
        // Folders spelled as they are, the last component matched by case or not there.
        {"Games/PONG.P", "Games/pong.p"},
        {"Games//PONG.P", "Games//pong.p"},
        {"Games/MISSING.P", std::nullopt},
        {"Games/pong.p/X", std::nullopt},
        {"Games/pong.p/", std::nullopt},
        {"Games/pong.p/.", std::nullopt},
        {"Nosuch/../Games/pong.p", std::nullopt},
        {"Games/pong.p/../pong.p", std::nullopt},
        {"GAMES/MISSING.P", std::nullopt},
        {"GAMES/PONG.P/X", std::nullopt},
        {"GAMES/.HIDDEN.P", "Games/.hidden.p"},
        {"GAMES/PONG.P/", std::nullopt},
        {"MISSING/PONG.P", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Relative(tree, FindExisting(tree.root() + c.lookup)), c.found) << c.lookup;
    EXPECT_EQ(FindExisting(QString()), std::nullopt);
    EXPECT_EQ(FindExisting(QStringLiteral("/")), QStringLiteral("/"));
}

TEST(Paths, RelativePathsAreFoundFromTheWorkingDirectory)
{
    Tree tree{"Games/pong.p"};
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.root()));
    const auto found = FindExisting(QStringLiteral("GAMES/PONG.P"));
    const auto dotted = FindExisting(QStringLiteral("./GAMES/PONG.P"));
    const QString forWrite = ResolveForWrite(QStringLiteral("GAMES/NEW.P"));
    QDir::setCurrent(saved);
    EXPECT_EQ(found, QStringLiteral("Games/pong.p"));
    EXPECT_EQ(dotted, QStringLiteral("./Games/pong.p"));
    EXPECT_EQ(forWrite, QStringLiteral("Games/NEW.P"));
}

TEST(Paths, ResolveForWriteReplacesAnExistingCaseVariant)
{
    Tree tree{"Games/pong.p"};
    const QString target = ResolveForWrite(tree.root() + "GAMES/PONG.P");
    EXPECT_EQ(target, tree.root() + "Games/pong.p");
    ASSERT_EQ(platform::WriteFileSafely(target, "new"), std::nullopt);

    EXPECT_EQ(QDir(tree.root() + "Games").entryList(QDir::Files), QStringList{"pong.p"});
    EXPECT_EQ(platform::ReadWholeFile(tree.root() + "Games/pong.p", 100), QByteArray("new"));
}

TEST(Paths, ResolveForWriteKeepsTheGivenSpellingOfWhatDoesNotExist)
{
    Tree tree{"Games/pong.p", "Games/PONG.P81"};
    const struct {
        const char* path;
        const char* target;
    } cases[] = {
        {"GAMES/NEW.P", "Games/NEW.P"},
        {"GAMES/PONG.P81", "Games/PONG.P81"},
        {"NEWDIR/Games/PONG.P", "NEWDIR/Games/PONG.P"},
        {"Games/PONG.p81", "Games/PONG.P81"},
        {"Games/NEW.P", "Games/NEW.P"},
        {"GAMES/", "Games/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveForWrite(tree.root() + c.path), tree.root() + c.target) << c.path;
}

// A case variant is any entry of the folder, one that is neither file nor folder too (here a
// link to nothing): a save replaces it rather than writing a second name beside it.
TEST(Paths, CaseVariantsAreEveryKindOfEntry)
{
    Tree tree{"Games/"};
    ASSERT_TRUE(QFile::link(tree.root() + "nowhere", tree.root() + "Games/link.p"));
    ASSERT_TRUE(QFile::link(tree.root() + "Games", tree.root() + "Linked"));
    EXPECT_EQ(ResolveForWrite(tree.root() + "GAMES/LINK.P"), tree.root() + "Games/link.p");
    EXPECT_EQ(FindExisting(tree.root() + "GAMES/LINK.P"), std::nullopt);
    // A link to a folder is a folder on the way.
    EXPECT_EQ(ResolveForWrite(tree.root() + "LINKED/NEW.P"), tree.root() + "Linked/NEW.P");
    EXPECT_EQ(FindExisting(tree.root() + "LINKED/"), tree.root() + "Linked/");
}

// The names of a folder are compared as bytes only where both are ascii: any other name is
// compared by the toolkit, case folded.
TEST(Paths, NamesBeyondAsciiAreMatchedWithoutRegardToCase)
{
    Tree tree{"Spiele/"};
    tree.add(QStringLiteral("Spiele/\u00e4pfel.p"), "a");     // äpfel.p
    tree.add(QStringLiteral("Spiele/\u00c9T\u00c9.P"), "b");  // ÉTÉ.P
    EXPECT_EQ(Relative(tree, FindExisting(tree.root() + QStringLiteral("SPIELE/\u00c4PFEL.P"))),
              QStringLiteral("Spiele/\u00e4pfel.p"));
    EXPECT_EQ(Relative(tree, FindExisting(tree.root() + QStringLiteral("spiele/\u00e9t\u00e9.p"))),
              QStringLiteral("Spiele/\u00c9T\u00c9.P"));
    // An ascii name beside a name beyond ascii that folds to it: the Kelvin sign folds to k.
    tree.add(QStringLiteral("Spiele/\u212aey.p"), "c");
    EXPECT_EQ(Relative(tree, FindExisting(tree.root() + "Spiele/KEY.P")),
              QStringLiteral("Spiele/\u212aey.p"));
    EXPECT_EQ(FindExisting(tree.root() + "Spiele/APFEL.P"), std::nullopt);
}

// A load tries several names in one folder, in order: the first that is a regular file, under
// its own spelling or a case variant, is taken, whatever the ones after it hold.
TEST(Paths, FindFirstExistingFileTakesTheFirstNameThatIsAFile)
{
    Tree tree{"Games/pong.p", "Games/PONG.P81", "Games/PONG.81/", "Games/Other/"};
    const auto in = [&tree](std::initializer_list<const char*> names) {
        QStringList paths;
        for (const char* name : names) paths << tree.root() + "Games/" + name;
        return paths;
    };
    const struct {
        std::initializer_list<const char*> names;
        std::optional<std::pair<qsizetype, QString>> found;
    } cases[] = {
        {{"PONG.P", "PONG.P81"}, std::pair{qsizetype{0}, QStringLiteral("Games/pong.p")}},
        {{"PONG.P81", "pong.p"}, std::pair{qsizetype{0}, QStringLiteral("Games/PONG.P81")}},
        {{"pong.p81", "pong.p"}, std::pair{qsizetype{0}, QStringLiteral("Games/PONG.P81")}},
        // A folder of the name is no file: the next name is tried.
        {{"PONG.81", "PONG.P"}, std::pair{qsizetype{1}, QStringLiteral("Games/pong.p")}},
        {{"pong.81", "NONE.P", "Pong.P81"},
         std::pair{qsizetype{2}, QStringLiteral("Games/PONG.P81")}},
        {{"OTHER", "NONE.P"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const QStringList paths = in(c.names);
        auto found = platform::FindFirstExistingFile(paths);
        if (found) found->second = *Relative(tree, found->second);
        EXPECT_EQ(found, c.found) << paths.join(u' ').toStdString();
    }
    EXPECT_EQ(platform::FindExistingFile(tree.root() + "GAMES/PONG.81"), std::nullopt);
    EXPECT_EQ(Relative(tree, platform::FindExistingFile(tree.root() + "GAMES/PONG.P")),
              QStringLiteral("Games/pong.p"));
}

#endif  // Q_OS_WIN

TEST(Paths, ListFilesMatchesPatternsWithoutRegardToCaseInAlphabeticalOrder)
{
    Tree tree{"List/b.p",  "List/A.P81",   "List/c.P",    "List/X.P81", "List/d.o",
              "List/a.81", "List/PONG.P",  "List/pong.p", "List/Z.p",   "List/readme.txt",
              "List/P",    "List/.hide.p", "List/b.p.bak"};
    tree.addDir("List/Sub.P");
    const QString dir = tree.root() + "List/";

    EXPECT_EQ(ListFiles(dir, {"*.P81", "*.P", "*.81"}),
              QStringList({"a.81", "A.P81", "b.p", "c.P", "PONG.P", "pong.p", "X.P81", "Z.p"}));
    // "*.P" is not a prefix: it must not take X.P81.
    EXPECT_EQ(ListFiles(dir, {"*.P"}), QStringList({"b.p", "c.P", "PONG.P", "pong.p", "Z.p"}));
    EXPECT_EQ(ListFiles(dir, {"*.P80;*.O;*.80"}), QStringList{"d.o"});
    EXPECT_EQ(ListFiles(dir, {"?.P81"}), QStringList({"A.P81", "X.P81"}));
    EXPECT_EQ(ListFiles(dir, {"*.BMP"}), QStringList());
}

#ifndef Q_OS_WIN
TEST(Paths, ListFilesFindsTheDirectoryWithoutRegardToCase)
{
    Tree tree{"Games/pong.p"};
    EXPECT_EQ(ListFiles(tree.root() + "GAMES/", {"*.P"}), QStringList{"pong.p"});
}

// A link counts as what it leads to: a link to a file is listed, one to a folder or to
// nothing is not.
TEST(Paths, ListFilesFollowsLinks)
{
    Tree tree{"Games/pong.p", "Games/Sub.p/"};
    const QString games = tree.root() + "Games/";
    ASSERT_TRUE(QFile::link(games + "pong.p", games + "linked.p"));
    ASSERT_TRUE(QFile::link(games + "Sub.p", games + "folder.p"));
    ASSERT_TRUE(QFile::link(games + "nowhere.p", games + "dangling.p"));
    ASSERT_TRUE(QFile::link(games + "pong.p", games + ".hidden.p"));
    EXPECT_EQ(ListFiles(games, {"*.P"}), QStringList({"linked.p", "pong.p"}));
}
#endif

TEST(Paths, ListFilesOfAMissingDirectorySaysWhy)
{
    Tree tree{"pong.p"};
    QString error;
    EXPECT_EQ(ListFiles(tree.root() + "Missing/", {"*.P"}, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_EQ(ListFiles(tree.root() + "pong.p", {"*.P"}, &error), std::nullopt);
    EXPECT_FALSE(error.isEmpty());
}

TEST(Paths, TolvaneBinLiesBesideTheProgramOrInTheShareDirectoryOfItsInstall)
{
    struct Case {
        std::initializer_list<const char*> files;
        const char* expected;  // relative to the prefix
    } const cases[] = {
        {{"bin/tolvane"}, "bin"},
        {{"bin/Tolvane.bin"}, "bin"},
        {{"share/tolvane/Tolvane.bin"}, "share/tolvane"},
        {{"share/tolvane/tolvane.BIN"}, "share/tolvane"},
        {{"bin/Tolvane.bin", "share/tolvane/Tolvane.bin"}, "bin"},
        {{"share/Tolvane.bin"}, "bin"},
    };
    for (const Case& c : cases) {
        Tree prefix(c.files);
        prefix.addDir("bin");
        EXPECT_EQ(platform::ProgramDataDir(prefix.root() + "bin", "Tolvane.bin"),
                  QDir::cleanPath(prefix.root() + c.expected))
            << *c.files.begin();
    }
}

TEST(Paths, PlaceOfTellsAnInstalledProgramFromABuildTreeAndAPortableCopy)
{
    struct Case {
        std::initializer_list<const char*> files;
        const char* programDir;
        bool installed;
    } const cases[] = {
        {{"build/tolvane", "build/Tolvane.bin", "build/CMakeCache.txt"}, "build", false},
        {{"Tolvane/tolvane", "Tolvane/Tolvane.bin"}, "Tolvane", false},
        {{"prefix/bin/tolvane", "prefix/share/tolvane/Tolvane.bin"}, "prefix/bin", true},
        // Its data directory alone makes it installed, with or without the routine.
        {{"prefix/bin/tolvane", "prefix/share/tolvane/"}, "prefix/bin", true},
        {{"src/bin/tolvane", "src/share/other/x"}, "src/bin", false},
        {{"opt/tolvane", "share/tolvane/Tolvane.bin"}, "opt", false},
        {{"prefix/bin/tolvane", "prefix/share/tolvane"}, "prefix/bin", false},
    };
    for (const Case& c : cases) {
        Tree tree(c.files);
        const QString dir = tree.root() + c.programDir;
        const platform::ProgramPlace place = platform::PlaceOf(dir);
        EXPECT_EQ(place.dir, dir);
        EXPECT_EQ(place.installed, c.installed) << *c.files.begin();
        EXPECT_TRUE(place.writable) << *c.files.begin();
    }
}

TEST(Paths, SettingsAndTheFirstDefaultDirectoryStayBesideOnlyAProgramOfItsOwnFolder)
{
    const platform::UserDirs user{"/home/ann/.config/Tolvane", "/home/ann"};
    struct Case {
        platform::ProgramPlace place;
        const char* settingsDir;
        const char* firstDefaultDir;
    } const cases[] = {
        {{"/opt/tolvane", false, true}, "/opt/tolvane", "/opt/tolvane"},
        {{"/media/cd/tolvane", false, false}, "/home/ann/.config/Tolvane", "/home/ann"},
        // Installed: with the user whether or not bin/ can be written (root can).
        {{"/usr/bin", true, true}, "/home/ann/.config/Tolvane", "/home/ann"},
        {{"/usr/bin", true, false}, "/home/ann/.config/Tolvane", "/home/ann"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::SettingsDir(c.place, user), c.settingsDir) << c.place.dir.toStdString();
        EXPECT_EQ(platform::FirstDefaultDir(c.place, user), c.firstDefaultDir)
            << c.place.dir.toStdString();
    }
}

TEST(Paths, SettingsLeftBesideAnInstalledProgramAreReadOnceAndNeverWrittenThere)
{
    Tree tree{"prefix/bin/tolvane", "prefix/share/tolvane/Tolvane.bin"};
    tree.add("prefix/bin/Tolvane.ini", "/root/zx/\r\n 1 \r\n");
    tree.add("prefix/bin/Tolvane-port.ini", "/dev/ttyS0\r\n");
    const platform::ProgramPlace place = platform::PlaceOf(tree.root() + "prefix/bin");
    ASSERT_TRUE(place.installed);
    const platform::UserDirs user{tree.root() + "home/.config/Tolvane", tree.root() + "home"};

    const struct {
        const char* name;
        std::optional<QByteArray> first;  // what the user's copy holds at first
    } cases[] = {
        {"Tolvane.ini", QByteArray("/root/zx/\r\n 1 \r\n")},
        {"Tolvane-port.ini", QByteArray("/dev/ttyS0\r\n")},
        // Nothing left beside the program: nothing to read, the defaults apply.
        {"Other.ini", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString path = platform::SettingsFilePath(place, user, c.name);
        EXPECT_EQ(path, user.config + u'/' + c.name);
        EXPECT_EQ(platform::ReadWholeFile(path, 100), c.first) << c.name;
        EXPECT_TRUE(QFileInfo(user.config).isDir()) << c.name;

        // Once the user's copy has been written (by the Exit action), the one in bin/ is
        // not read again, even when it changes.
        ASSERT_EQ(platform::WriteFileSafely(path, "mine"), std::nullopt);
        tree.add(QStringLiteral("prefix/bin/") + c.name, "changed in bin");
        EXPECT_EQ(platform::SettingsFilePath(place, user, c.name), path);
        EXPECT_EQ(platform::ReadWholeFile(path, 100), QByteArray("mine")) << c.name;
        EXPECT_EQ(platform::ReadWholeFile(place.dir + u'/' + c.name, 100),
                  QByteArray("changed in bin"));
    }
    // Nothing else appeared in bin/ either (no temporary file of a write).
    EXPECT_EQ(QDir(place.dir).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"Other.ini", "Tolvane-port.ini", "Tolvane.ini", "tolvane"}));
}

TEST(Paths, AProgramOfItsOwnFolderKeepsItsSettingsBesideItself)
{
    for (const QString dir : {"build", "Tolvane"}) {
        Tree tree{};
        tree.add(dir + "/tolvane", "program");
        tree.add(dir + "/Tolvane.bin", "routine");
        tree.add(dir + "/Tolvane.ini", "beside");
        const QString programDir = tree.root() + dir;
        const platform::UserDirs user{tree.root() + "home/.config/Tolvane", tree.root() + "home"};
        const platform::ProgramPlace place = platform::PlaceOf(programDir);
        EXPECT_EQ(platform::SettingsFilePath(place, user, "Tolvane.ini"),
                  programDir + "/Tolvane.ini");
        EXPECT_FALSE(QFileInfo::exists(tree.root() + "home")) << dir.toStdString();

        // Where it cannot write there (read-only media), the file beside it is read once
        // from the user's configuration directory, as an installed program's is.
        const platform::ProgramPlace readOnly{programDir, false, false};
        const QString copy = platform::SettingsFilePath(readOnly, user, "Tolvane.ini");
        EXPECT_EQ(copy, user.config + "/Tolvane.ini");
        EXPECT_EQ(platform::ReadWholeFile(copy, 100), QByteArray("beside")) << dir.toStdString();
        EXPECT_EQ(platform::ReadWholeFile(programDir + "/Tolvane.ini", 100), QByteArray("beside"));
    }
}
