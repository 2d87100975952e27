#include "port/device_holder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#endif

namespace port {

namespace {

#ifdef Q_OS_UNIX
bool ProcessRuns(qint64 pid)
{
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

QString ProcessName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(comm.readLine(256)).trimmed();
}

// Whether this user may remove the file at path: the directory can be written, and,
// where it is sticky (/tmp), the file or the directory is the user's own.
bool MayRemove(const QString& path)
{
    const QByteArray dir = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat dirStat {};
    struct stat fileStat {};
    if (::access(dir.constData(), W_OK | X_OK) != 0 || ::stat(dir.constData(), &dirStat) != 0 ||
        ::lstat(QFile::encodeName(path).constData(), &fileStat) != 0)
        return false;
    const uid_t self = ::geteuid();
    return !(dirStat.st_mode & S_ISVTX) || self == 0 || fileStat.st_uid == self ||
           dirStat.st_uid == self;
}

QString Process(qint64 pid, QString name)
{
    if (name.isEmpty()) name = ProcessName(pid);
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("process %1 (%2)").arg(pid).arg(name);
}
#endif

}  // namespace

QString LockFilePath(const QString& deviceName)
{
#ifdef Q_OS_UNIX
    // The directories in the order QSerialPort tries them: the first that can be read
    // and either holds the device's lock or can be written is the one.
    const QStringList dirs = {
        QStringLiteral("/var/lock"),
        QStringLiteral("/etc/locks"),
        QStringLiteral("/var/spool/locks"),
        QStringLiteral("/var/spool/uucp"),
        QStringLiteral("/tmp"),
        QStringLiteral("/var/tmp"),
        QStringLiteral("/var/lock/lockdev"),
        QStringLiteral("/run/lock"),
        QStandardPaths::writableLocation(QStandardPaths::TempLocation),
    };
    // A device under /dev/ is named without it; in any other path the slashes become
    // underscores.
    QString name = deviceName;
    if (name.startsWith(QStringLiteral("/dev/"))) name = name.mid(5);
    name.replace(u'/', u'_');
    const QString fileName = QStringLiteral("/LCK..") + name;
    for (const QString& dir : dirs) {
        const QFileInfo info(dir);
        QString path = dir + fileName;
        if (info.isReadable() && (QFile::exists(path) || info.isWritable())) return path;
    }
#else
    Q_UNUSED(deviceName);
#endif
    return {};
}

std::optional<QString> LockHolder(const QString& deviceName)
{
#ifdef Q_OS_UNIX
    const QString path = LockFilePath(deviceName);
    if (path.isEmpty() || !QFileInfo(path).isFile()) return std::nullopt;
    qint64 pid = 0;
    QString host;
    QString application;
    // An empty lock, or one this user may not read, names no process that could be
    // asked to end: only removing it frees the device.
    if (!QLockFile(path).getLockInfo(&pid, &host, &application))
        return QStringLiteral(
                   "locked by %1, which names no process: if no program uses the "
                   "device, remove it (%2rm %1)")
            .arg(path, MayRemove(path) ? QString() : QStringLiteral("sudo "));
    if (ProcessRuns(pid)) return QStringLiteral("in use by %1").arg(Process(pid, application));
    return QStringLiteral("locked by %1, which has ended: remove %2")
        .arg(Process(pid, application), path);
#else
    Q_UNUSED(deviceName);
    return std::nullopt;
#endif
}

std::optional<QString> ProcessHolding(const QString& deviceName)
{
#ifdef Q_OS_LINUX
    const QString device = QFileInfo(deviceName).canonicalFilePath();
    if (device.isEmpty()) return std::nullopt;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        // This program is not the other one: a device it has open itself (a descriptor
        // a child inherited) does not keep it out.
        if (!number || pid == QCoreApplication::applicationPid()) continue;
        const QDir fds(proc.filePath(entry + QStringLiteral("/fd")));
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            if (QFile::symLinkTarget(fds.filePath(fd)) == device)
                return QStringLiteral("in use by %1").arg(Process(pid, {}));
        }
    }
#else
    Q_UNUSED(deviceName);
#endif
    return std::nullopt;
}

}  // namespace port
