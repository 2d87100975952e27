#include "platform/file_io.h"

#include "platform/replacement_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

const QString kNotRegular = QStringLiteral("Not a regular file");
constexpr qint64 kReadChunk = 64 * 1024;

std::nullopt_t Refuse(QString* error, const QString& why)
{
    if (error) *error = why;
    return std::nullopt;
}

#ifndef Q_OS_WIN
// What kind of file st describes, as a refusal: nothing for a regular file.
std::optional<QString> NotReadable(const struct stat& st)
{
    if (S_ISREG(st.st_mode)) return std::nullopt;
    return S_ISDIR(st.st_mode) ? qt_error_string(EISDIR) : kNotRegular;
}
#endif

}  // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 limit, QString* error)
{
#ifdef Q_OS_WIN
    // No FIFOs or devices live among the files here: the kind of file is known by name.
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) return Refuse(error, qt_error_string(EISDIR));
    if (info.exists() && !info.isFile()) return Refuse(error, kNotRegular);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return Refuse(error, file.errorString());
    if (file.size() > limit) return Refuse(error, qt_error_string(EFBIG));
    QByteArray bytes = file.read(limit);
    if (file.error() != QFileDevice::NoError) return Refuse(error, file.errorString());
    return bytes;
#else
    return ReadWholeFile(QFile::encodeName(path), limit, error);
#endif
}

std::optional<QByteArray> ReadWholeFile(const QByteArray& native, qint64 limit, QString* error)
{
#ifdef Q_OS_WIN
    return ReadWholeFile(QFile::decodeName(native), limit, error);
#else
    // A device or a FIFO is never opened at all: opening one can wait for a writer or
    // act on the hardware.
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return Refuse(error, qt_error_string(errno));
    if (const auto refusal = NotReadable(st)) return Refuse(error, *refusal);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Refuse(error, qt_error_string(errno));
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Refuse(error, file.errorString());
    }
    // What was opened is what is read: the name may have changed since it was looked at.
    if (::fstat(fd, &st) != 0) return Refuse(error, qt_error_string(errno));
    if (const auto refusal = NotReadable(st)) return Refuse(error, *refusal);
    if (st.st_size > limit) return Refuse(error, qt_error_string(EFBIG));
    // The size the system gives is read in one go; a file that says less than it holds
    // (some say 0) is read on to its end, never past limit + 1 bytes.
    QByteArray bytes = file.read(std::min<qint64>(limit + 1, qint64(st.st_size) + 1));
    while (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        const QByteArray more = file.read(std::min<qint64>(kReadChunk, limit + 1 - bytes.size()));
        if (more.isEmpty()) break;
        bytes += more;
    }
    if (file.error() != QFileDevice::NoError) return Refuse(error, file.errorString());
    if (bytes.size() > limit) return Refuse(error, qt_error_string(EFBIG));
    return bytes;
#endif
}

std::optional<QString> WriteFileSafely(const QString& path, const QByteArray& bytes)
{
    ReplacementFile file;
    if (!file.open(path) || !file.write(bytes) || !file.commit()) return file.errorString();
    return std::nullopt;
}

QString ThroughLinks(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink()) return path;
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // Dangling: the name it points to, followed as far as the links exist.
    QString target = info.symLinkTarget();
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

}  // namespace platform
