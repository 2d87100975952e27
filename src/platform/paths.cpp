#include "platform/paths.h"
#include "platform/file_io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifndef Q_OS_WIN
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace platform {

PathStyle HostStyle()
{
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

QChar Separator(PathStyle style)
{
    return style == PathStyle::Windows ? u'\\' : u'/';
}

namespace {

// Alphabetical order as the user sees it: case ignored, the exact spelling only breaking
// ties so that the order never depends on how the directory happens to be stored.
bool AlphabeticallyBefore(const QString& a, const QString& b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

// What is at a path, a link followed.
enum class Kind { Nothing, File, Directory, Other };

#ifndef Q_OS_WIN
// What is at path: one call of the file system, with no file object made for it, since a
// lookup that misses makes several.
Kind KindAt(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return Kind::Nothing;
    if (S_ISREG(info.st_mode)) return Kind::File;
    return S_ISDIR(info.st_mode) ? Kind::Directory : Kind::Other;
}

bool IsAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// Whether name, the file system's bytes and ascii as a whole, spells the ascii text ascii
// without regard to case. A name with any other byte is not compared here: it is decoded,
// and its case is the toolkit's to fold.
bool SameAsciiName(const char* name, const QByteArray& ascii)
{
    const auto fold = [](unsigned char b) { return b >= 'A' && b <= 'Z' ? b + 32 : b; };
    qsizetype i = 0;
    for (; name[i] != 0; ++i) {
        if (i == ascii.size()) return false;
        if (fold(static_cast<unsigned char>(name[i])) != fold(static_cast<unsigned char>(ascii[i])))
            return false;
    }
    return i == ascii.size();
}

bool IsAsciiName(const char* name)
{
    for (; *name != 0; ++name)
        if (static_cast<unsigned char>(*name) >= 0x80) return false;
    return true;
}

// The names of one folder but "." and "..", read once for every lookup of a search that
// needs them: the candidates of a load all lie in one folder.
class FolderNames {
public:
    // Calls told with each name in dir (a prefix ending in "/", or empty for the working
    // directory), as the file system's bytes. False when dir cannot be listed.
    template <typename Told>
    bool forEach(const QString& dir, Told told)
    {
        if (!read_ || dir != dir_) read(dir);
        if (!listed_) return false;
        for (const char* name = names_.constData(); name < names_.constEnd();
             name += std::strlen(name) + 1)
            told(name);
        return true;
    }

    // Whether dir holds an entry of exactly that name, once its names have been read;
    // nothing before.
    std::optional<bool> holds(const QString& dir, const QByteArray& name) const
    {
        if (!read_ || !listed_ || dir != dir_) return std::nullopt;
        for (const char* entry = names_.constData(); entry < names_.constEnd();
             entry += std::strlen(entry) + 1)
            if (name == entry) return true;
        return false;
    }

private:
    void read(const QString& dir)
    {
        dir_ = dir;
        read_ = true;
        names_.clear();
        DIR* listing =
            ::opendir(QFile::encodeName(dir.isEmpty() ? QStringLiteral(".") : dir).constData());
        listed_ = listing != nullptr;
        if (!listing) return;
        while (const dirent* entry = ::readdir(listing)) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
                continue;
            names_.append(entry->d_name, static_cast<qsizetype>(std::strlen(entry->d_name)) + 1);
        }
        ::closedir(listing);
    }

    QString dir_;
    bool read_ = false;
    bool listed_ = false;
    QByteArray names_;  // each name closed by a NUL
};

// The real spelling of one component inside dir (a prefix ending in "/", or empty for the
// working directory): the component itself when it exists, else the first case variant.
// A component that more components follow must be a directory. knownMissing says that
// the component itself was just looked for in dir, and is not there.
std::optional<QString> MatchComponent(const QString& dir, const QString& component,
                                      bool mustBeDirectory, bool knownMissing, FolderNames& folder)
{
    if (!knownMissing) {
        const Kind exact = KindAt(dir + component);
        if (mustBeDirectory ? exact == Kind::Directory : exact != Kind::Nothing) return component;
    }

    // Every entry counts, hidden ones and those that are neither file nor folder too, but
    // a file cannot hold the components that follow. Only the names are read, and only a
    // name that matches is looked at further: a save of a new name lists its folder. Most
    // names are ascii, and are compared as the file system's bytes.
    const bool ascii = IsAscii(component);
    const QByteArray asciiComponent = ascii ? component.toLatin1() : QByteArray();
    std::optional<QString> best;
    const bool listed = folder.forEach(dir, [&](const char* name) {
        QString entry;
        if (ascii && IsAsciiName(name)) {
            if (!SameAsciiName(name, asciiComponent)) return;
            entry = QString::fromLatin1(name);
        } else {
            entry = QFile::decodeName(name);
            if (entry.compare(component, Qt::CaseInsensitive) != 0) return;
        }
        if (mustBeDirectory && KindAt(dir + entry) == Kind::File) return;
        if (!best || entry < *best) best = entry;
    });
    if (!listed) return std::nullopt;
    return best;
}

struct Walk {
    QStringList parts;      // the components, matched ones in their real spelling
    qsizetype matched = 0;  // how many leading components exist
};

// Matches the components of path one after the other until one does not exist. Empty
// components (a leading "/", a closing separator) and "." and ".." are kept as written:
// the path is never simplified, only respelled. leafMissing says that the whole path was
// just looked for as it stands, and is not there. folder keeps what was read of a folder.
Walk WalkPath(const QString& path, FolderNames& folder, bool leafMissing = false)
{
    Walk walk;
    walk.parts = path.split(u'/');
    QString dir;
    qsizetype first = 0;
    // Most paths are spelled as their folders exist, and only the last component may need
    // matching: when the folder that holds it is there as written, so is every folder on
    // the way, each under its own spelling, and one look does for them all. ".." is left to
    // the walk, which looks at the folder before it.
    const qsizetype last = walk.parts.size() - 1;
    if (last > 0 && !walk.parts.first(last).contains(QStringLiteral(".."))) {
        const QString parent = path.left(path.size() - walk.parts[last].size());
        if (KindAt(parent) == Kind::Directory) {
            dir = parent;
            first = last;
            walk.matched = last;
        }
    }
    if (first == 0) leafMissing = false;  // the folders on the way may be spelled otherwise
    for (qsizetype i = first; i < walk.parts.size(); ++i) {
        QString& part = walk.parts[i];
        const bool special = part.isEmpty() || part == u"." || part == u"..";
        if (!special) {
            const bool leaf = i + 1 == walk.parts.size();
            const auto real = MatchComponent(dir, part, !leaf, leaf && leafMissing, folder);
            if (!real) return walk;
            part = *real;
        }
        dir += part + u'/';
        walk.matched = i + 1;
    }
    return walk;
}
#else
class FolderNames {};  // the file system itself ignores case

std::filesystem::path ToFilesystemPath(const QString& path)
{
    return {path.toStdWString()};
}

QString FromFilesystemPath(const std::filesystem::path& path)
{
    return QString::fromStdWString(path.native());
}
#endif

// A wildcard pattern as the file lists take it: "*" any run of characters, "?" any one,
// everything else one character compared without regard to case.
bool WildcardMatches(QStringView pattern, QStringView name)
{
    qsizetype p = 0, n = 0;
    qsizetype starAt = -1, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || pattern[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

}  // namespace

namespace {

// FindExisting, telling what was found. folder keeps what was read of a folder, for the
// next path of the same search.
std::optional<QString> FindExistingOf(const QString& path, Kind* kind,
                                      [[maybe_unused]] FolderNames& folder)
{
    if (path.isEmpty()) return std::nullopt;
#ifdef Q_OS_WIN
    // The file system itself ignores case here.
    const QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    *kind = info.isFile() ? Kind::File : info.isDir() ? Kind::Directory : Kind::Other;
    return path;
#else
    // A path spelled as it is, as most are, is there as it stands: one look does. A folder
    // before ".." must be looked at on its own.
    const bool plain = !path.contains(QStringLiteral(".."));
    if (plain && (*kind = KindAt(path)) != Kind::Nothing) return path;
    const Walk walk = WalkPath(path, folder, plain);
    if (walk.matched < walk.parts.size()) return std::nullopt;
    QString real = walk.parts.join(u'/');
    // "." and ".." were not looked up: the whole path must still exist.
    if ((*kind = KindAt(real)) == Kind::Nothing) return std::nullopt;
    return real;
#endif
}

}  // namespace

std::optional<QString> FindExisting(const QString& path)
{
    Kind kind = Kind::Nothing;
    FolderNames folder;
    return FindExistingOf(path, &kind, folder);
}

std::optional<QString> FindExistingFile(const QString& path)
{
    std::optional<std::pair<qsizetype, QString>> found = FindFirstExistingFile({path});
    if (!found) return std::nullopt;
    return std::move(found->second);
}

#ifndef Q_OS_WIN
namespace {

// The folder (ending in "/") that holds every one of paths, as written, when they are all
// names in one folder with nothing to resolve on the way to it.
std::optional<QString> SharedFolder(const QStringList& paths)
{
    if (paths.isEmpty()) return std::nullopt;
    const QString dir = paths.first().left(paths.first().lastIndexOf(u'/') + 1);
    if (dir.isEmpty()) return std::nullopt;
    for (const QString& path : paths)
        if (path.contains(QStringLiteral("..")) || !path.startsWith(dir) ||
            path.indexOf(u'/', dir.size()) >= 0)
            return std::nullopt;
    return dir;
}

}  // namespace
#endif

std::optional<std::pair<qsizetype, QString>> FindFirstExistingFile(const QStringList& paths)
{
    FolderNames folder;
#ifndef Q_OS_WIN
    // Names in one folder that is there as written, as a load's are: the folder is looked
    // at once, and once its names have been read, a name it does not hold is not looked for
    // again by itself, only its case variants are.
    if (const std::optional<QString> dir = SharedFolder(paths);
        dir && KindAt(*dir) == Kind::Directory) {
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString name = paths[i].mid(dir->size());
            Kind kind = Kind::Nothing;
            std::optional<QString> real;
            if (folder.holds(*dir, QFile::encodeName(name)).value_or(true)) kind = KindAt(paths[i]);
            if (kind != Kind::Nothing) {
                real = name;
            } else if ((real = MatchComponent(*dir, name, false, true, folder))) {
                kind = KindAt(*dir + *real);
            }
            if (real && kind == Kind::File) return std::pair{i, *dir + *real};
        }
        return std::nullopt;
    }
#endif
    for (qsizetype i = 0; i < paths.size(); ++i) {
        Kind kind = Kind::Nothing;
        std::optional<QString> found = FindExistingOf(paths[i], &kind, folder);
        if (found && kind == Kind::File) return std::pair{i, *found};
    }
    return std::nullopt;
}

QString ResolveForWrite(const QString& path)
{
#ifdef Q_OS_WIN
    return path;
#else
    if (path.isEmpty()) return path;
    FolderNames folder;
    return WalkPath(path, folder).parts.join(u'/');
#endif
}

std::optional<QStringList> ListFiles(const QString& dir, const QStringList& patterns,
                                     QString* error)
{
    QStringList wildcards;
    for (const QString& pattern : patterns) wildcards += pattern.split(u';', Qt::SkipEmptyParts);

    const QString realDir = FindExisting(dir).value_or(dir);
    QStringList names;
    const auto wanted = [&wildcards](const QString& name) {
        return std::any_of(wildcards.begin(), wildcards.end(),
                           [&](const QString& w) { return WildcardMatches(w, name); });
    };
    std::error_code failure;
#ifdef Q_OS_WIN
    std::filesystem::directory_iterator it(ToFilesystemPath(realDir.isEmpty() ? "." : realDir),
                                           failure);
    for (; !failure && it != std::filesystem::directory_iterator(); it.increment(failure)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored)) continue;
        const QString name = FromFilesystemPath(it->path().filename());
        // Hidden files stay out, as Windows file lists leave them out.
        if (wanted(name) && !QFileInfo(FromFilesystemPath(it->path())).isHidden()) names += name;
    }
#else
    // The folder's own listing, which tells most entries' kinds without a look at each.
    DIR* listing =
        ::opendir(QFile::encodeName(realDir.isEmpty() ? QStringLiteral(".") : realDir).constData());
    if (!listing) failure = std::error_code(errno, std::system_category());
    const QString prefix = realDir.isEmpty() || realDir.endsWith(u'/') ? realDir : realDir + u'/';
    while (listing) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0) failure = std::error_code(errno, std::system_category());
            break;
        }
        // Hidden files stay out, as Windows file lists leave them out: here a name that
        // begins with a dot, "." and ".." too.
        if (entry->d_name[0] == '.') continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!wanted(name)) continue;
        const bool file =
            entry->d_type == DT_REG || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                        KindAt(prefix + name) == Kind::File);
#ifdef Q_OS_MACOS
        // There a file can be hidden by a flag of its own too.
        if (file && QFileInfo(prefix + name).isHidden()) continue;
#endif
        if (file) names += name;
    }
    if (listing) ::closedir(listing);
#endif
    if (failure) {
        if (error) *error = QString::fromLocal8Bit(failure.message());
        return std::nullopt;
    }
    std::sort(names.begin(), names.end(), AlphabeticallyBefore);
    return names;
}

QString ProgramDir()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
}

namespace {

// Where an installed program finds its data: share/tolvane beside its bin/.
QString InstalledDataDir(const QString& programDir)
{
    return QDir::toNativeSeparators(QDir::cleanPath(programDir + "/../share/tolvane"));
}

}  // namespace

QString ProgramDataDir(const QString& programDir, const QString& fileName)
{
    const QString sep = HostSeparator();
    for (const QString& dir : {programDir, InstalledDataDir(programDir)})
        if (FindExisting(dir + sep + fileName)) return dir;
    return programDir;
}

namespace {

// A build tree or a portable copy keeps its files beside itself while it can write there.
bool KeepsFilesBeside(const ProgramPlace& program)
{
    return !program.installed && program.writable;
}

UserDirs TheUsersDirs()
{
    return {QDir::toNativeSeparators(
                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)),
            QDir::toNativeSeparators(QDir::homePath())};
}

}  // namespace

ProgramPlace PlaceOf(const QString& programDir)
{
    const QFileInfo dir(programDir);
    ProgramPlace place;
    place.dir = programDir;
    place.installed =
        dir.fileName() == QStringLiteral("bin") && QFileInfo(InstalledDataDir(programDir)).isDir();
    place.writable = dir.isDir() && dir.isWritable();
    return place;
}

QByteArray EncodeFileName(const QString& name)
{
#ifdef Q_OS_WIN
    return name.toUtf8();
#else
    return QFile::encodeName(name);
#endif
}

std::optional<QString> DecodeFileName(const QByteArray& bytes)
{
#ifdef Q_OS_WIN
    const QString name = QString::fromUtf8(bytes);
#else
    const QString name = QFile::decodeName(bytes);
#endif
    if (EncodeFileName(name) != bytes) return std::nullopt;
    return name;
}

QString SettingsDir(const ProgramPlace& program, const UserDirs& user)
{
    return KeepsFilesBeside(program) ? program.dir : user.config;
}

QString SettingsFilePath(const ProgramPlace& program, const UserDirs& user, const QString& fileName)
{
    const QString dir = SettingsDir(program, user);
    QString path = dir + HostSeparator() + fileName;
    if (KeepsFilesBeside(program)) return path;

    QDir().mkpath(dir);
    if (!QFileInfo::exists(path)) {
        // Errors are ignored as start-up ignores them: without a copy the settings take
        // their defaults, and the Exit action says why the file cannot be written.
        if (const auto left =
                ReadWholeFile(program.dir + HostSeparator() + fileName, kLongestSettingsFile))
            WriteFileSafely(path, *left);
    }
    return path;
}

QString SettingsFilePath(const QString& fileName)
{
    return SettingsFilePath(PlaceOf(ProgramDir()), TheUsersDirs(), fileName);
}

QString FirstDefaultDir(const ProgramPlace& program, const UserDirs& user)
{
    return KeepsFilesBeside(program) ? program.dir : user.home;
}

QString FirstDefaultDir()
{
    return FirstDefaultDir(PlaceOf(ProgramDir()), TheUsersDirs());
}

}  // namespace platform
