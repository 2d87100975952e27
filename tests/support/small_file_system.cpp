#include "support/small_file_system.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <sys/statvfs.h>
#endif

SmallFileSystem::SmallFileSystem(const QString& dir, qint64 bytes) : dir_(dir)
{
#ifdef Q_OS_LINUX
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    mounted_ = ::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                       options.constData()) == 0;
#else
    Q_UNUSED(bytes);
#endif
}

SmallFileSystem::~SmallFileSystem()
{
#ifdef Q_OS_LINUX
    if (mounted_) ::umount2(QFile::encodeName(dir_).constData(), MNT_DETACH);
#endif
}

bool SmallFileSystem::fillLeaving(qint64 room)
{
#ifdef Q_OS_LINUX
    struct statvfs stats {};
    if (!mounted_ || ::statvfs(QFile::encodeName(dir_).constData(), &stats) != 0) return false;
    const qint64 free = static_cast<qint64>(stats.f_bavail) * static_cast<qint64>(stats.f_frsize);
    if (free <= room) return true;
    QFile filler(dir_ + QStringLiteral("/.filler"));
    const QByteArray bytes(free - room, 'f');
    if (!filler.open(QIODevice::WriteOnly) || filler.write(bytes) != bytes.size()) return false;
    filler.close();
    return ::statvfs(QFile::encodeName(dir_).constData(), &stats) == 0 &&
           static_cast<qint64>(stats.f_bavail) * static_cast<qint64>(stats.f_frsize) <= room;
#else
    Q_UNUSED(room);
    return false;
#endif
}

QMap<QString, QByteArray> FilesUnder(const QString& dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QString name = QDir(dir).relativeFilePath(path);
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<dir>"));
    }
    return files;
}
