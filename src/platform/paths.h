#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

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
// The same, for a regular file only (a link followed).
std::optional<QString> FindExistingFile(const QString& path);
// The first of paths that FindExistingFile finds, with its place among them. A folder that
// several of them need read is read once.
std::optional<std::pair<qsizetype, QString>> FindFirstExistingFile(const QStringList& paths);

// Where to create or replace the file at path: the directories resolved as by
// FindExisting, and the name of an existing case variant when there is one, so that
// writing replaces it as Windows would. Parts that do not exist stay as written.
QString ResolveForWrite(const QString& path);

// Names (no directory) of the regular files in dir matching any of patterns
// ("*.P81" ...) without regard to case, in alphabetical order without regard to case.
// Empty when the directory cannot be listed; error tells why when given.
std::optional<QStringList> ListFiles(const QString& dir, const QStringList& patterns,
                                     QString* error = nullptr);

// A file or directory name as bytes for a text file the program keeps, and back. A name
// on a POSIX host is bytes, held by the toolkit's name encoding; on Windows it is
// Unicode, kept in UTF-8. Bytes that name nothing the toolkit can reach (not valid in
// that encoding) are not taken, rather than changed into another name.
QByteArray EncodeFileName(const QString& name);
std::optional<QString> DecodeFileName(const QByteArray& bytes);

// The directory that holds the executable, without a trailing separator.
QString ProgramDir();

// Where the program's own data ("Tolvane.bin") lies: beside the executable, or, for a
// program installed into <prefix>/bin, in <prefix>/share/tolvane. The directory that
// holds fileName, the program's directory when neither does.
QString ProgramDataDir(const QString& programDir, const QString& fileName);

// The file that keeps the settings of the last run.
inline const QString kSettingsFile = QStringLiteral("Tolvane.ini");

// Where the program finds itself, which decides where the files it keeps for itself go.
struct ProgramPlace {
    QString dir;             // the directory that holds the executable
    bool installed = false;  // <prefix>/bin, its data in <prefix>/share/tolvane
    bool writable = false;   // dir can be written
};

// The place of the program in programDir, as the file system shows it: a build tree
// or a folder of its own (a portable copy) is not installed.
ProgramPlace PlaceOf(const QString& programDir);

// The user's own directories, where an installed program keeps what it needs.
struct UserDirs {
    QString config;  // holds "Tolvane.ini"
    QString home;    // the first default directory
};

// The directory that holds the settings files ("Tolvane.ini" and any kept beside it):
// the program's own directory for a build tree or a portable copy that can write it;
// the user's configuration directory for an installed program, whether or not its bin/
// can be written, so that nothing of the user's lands among executables.
QString SettingsDir(const ProgramPlace& program, const UserDirs& user);

// The path of the settings file fileName in SettingsDir. When that is the user's
// configuration directory, the directory is made, and a file of that name left beside
// the program (by an earlier version, or a portable copy on read-only media) is copied
// there the first time, so that it is read once and from then on used, and written,
// only there. Nothing is ever written beside such a program.
QString SettingsFilePath(const ProgramPlace& program, const UserDirs& user,
                         const QString& fileName);
// The same for the running program and the user who runs it.
QString SettingsFilePath(const QString& fileName = kSettingsFile);

// The default directory before the settings file names one: the program's directory
// where the settings are kept beside it, else the user's home directory, so that
// received programs and the printout have somewhere to go outside bin/.
QString FirstDefaultDir(const ProgramPlace& program, const UserDirs& user);
QString FirstDefaultDir();

}  // namespace platform
