#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>

// Windows path rules on the host file system. The system speaks of drives, "\"
// separators and names that match without regard to case; on a host without drives
// the root "/" stands for the default directory's drive and "/" is the separator.
namespace platform {

enum class PathStyle { Windows, Posix };

PathStyle HostStyle();
QChar Separator(PathStyle style);
inline QChar HostSeparator()
{
    return Separator(HostStyle());
}

// The path of an existing file or directory with its real spelling: every component
// is taken as written when it exists, else matched without regard to case (the first
// match in alphabetical order). Empty when nothing matches.
std::optional<QString> FindExisting(const QString& path);

// Where to create or replace the file at path: the directories resolved as by
// FindExisting, and the name of an existing case variant when there is one, so that
// writing replaces it as Windows would. Parts that do not exist stay as written.
QString ResolveForWrite(const QString& path);

// Names (no directory) of the regular files in dir matching any of patterns
// ("*.P81" ...) without regard to case, in alphabetical order without regard to case.
// Empty when the directory cannot be listed; error tells why when given.
std::optional<QStringList> ListFiles(const QString& dir, const QStringList& patterns,
                                     QString* error = nullptr);

// The directory that holds the executable, without a trailing separator.
QString ProgramDir();

// Where the program's own data ("Tolvane.bin") lies: beside the executable, or, for a
// program installed into <prefix>/bin, in <prefix>/share/tolvane. The directory that
// holds fileName, the program's directory when neither does.
QString ProgramDataDir(const QString& programDir, const QString& fileName);

// An installed program's directory cannot be written; what the program keeps there
// beside itself goes to the user's own directories instead.
struct UserDirs {
    QString config;  // holds "Tolvane.ini"
    QString home;    // the first default directory
};

// "Tolvane.ini" beside the program, or in the user's configuration directory when the
// program's directory cannot be written (a system-wide install).
QString SettingsFilePath(const QString& programDir, bool programDirWritable, const UserDirs& user);
QString SettingsFilePath();

// The default directory before the settings file names one: the program's directory,
// or the user's home directory when the program's directory cannot be written, so that
// received programs and the printout have somewhere to go.
QString FirstDefaultDir(const QString& programDir, bool programDirWritable, const UserDirs& user);
QString FirstDefaultDir();

}  // namespace platform
