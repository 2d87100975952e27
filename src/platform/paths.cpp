#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

PathStyle HostStyle()
{
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

QChar Separator(PathStyle style) { return style == PathStyle::Windows ? u'\\' : u'/'; }

QString ProgramDir() { return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()); }

QString SettingsFilePath()
{
    const QString name = QStringLiteral("Tolvane.ini");
    const QString programDir = ProgramDir();
    const QFileInfo dir(programDir);
    if (dir.isDir() && dir.isWritable()) return programDir + HostSeparator() + name;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return QDir::toNativeSeparators(config) + HostSeparator() + name;
}

}  // namespace platform
