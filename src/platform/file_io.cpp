#include "platform/file_io.h"

#include "platform/paths.h"
#include "platform/replacement_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

const QString kNotRegular = QStringLiteral("Not a regular file");
constexpr qint64 kReadChunk = qint64{64} * 1024;
// A few lines of a small text file: read in pieces no longer than they are likely to be.
constexpr qint64 kLineChunk = 4096;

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

namespace {

// Every read names how much it takes, and each byte is read once: a buffer of the
// toolkit's own between the file and the reader would only copy them.
constexpr QIODevice::OpenMode kReadOnce = QIODevice::ReadOnly | QIODevice::Unbuffered;

std::unique_ptr<QFile> NoFile(QString* error, const QString& why)
{
    if (error) *error = why;
    return nullptr;
}

#ifdef Q_OS_WIN
// path opened for reading when it is a regular file, and its size as opened.
std::unique_ptr<QFile> OpenRegularFile(const QString& path, qint64* size, QString* error)
{
    // No FIFOs or devices live among the files here: the kind of file is known by name.
    const QFileInfo info(path);
    if (info.exists() && info.isDir()) return NoFile(error, qt_error_string(EISDIR));
    if (info.exists() && !info.isFile()) return NoFile(error, kNotRegular);
    auto file = std::make_unique<QFile>(path);
    if (!file->open(kReadOnce)) return NoFile(error, file->errorString());
    *size = file->size();
    return file;
}
#else
// The file of that name in the system's bytes opened for reading when it is a regular
// file: its descriptor, with st telling what was opened; -1 and error set otherwise. A
// device or a FIFO is never opened at all: opening one can wait for a writer or act on the
// hardware.
int OpenRegularDescriptor(const QByteArray& native, struct stat& st, QString* error)
{
    const auto refuse = [error](const QString& why) {
        if (error) *error = why;
        return -1;
    };
    if (::stat(native.constData(), &st) != 0) return refuse(qt_error_string(errno));
    if (const auto refusal = NotReadable(st)) return refuse(*refusal);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(qt_error_string(errno));
    // What was opened is what is read: the name may have changed since it was looked at.
    std::optional<QString> refusal;
    if (::fstat(fd, &st) != 0)
        refusal = qt_error_string(errno);
    else
        refusal = NotReadable(st);
    if (!refusal) return fd;
    ::close(fd);
    return refuse(*refusal);
}

// The file of that name opened for reading when it is a regular file, and its size as
// opened.
std::unique_ptr<QFile> OpenRegularFile(const QByteArray& native, qint64* size, QString* error)
{
    struct stat st {};
    const int fd = OpenRegularDescriptor(native, st, error);
    if (fd < 0) return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, kReadOnce, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return NoFile(error, file->errorString());
    }
    *size = st.st_size;
    return file;
}

std::unique_ptr<QFile> OpenRegularFile(const QString& path, qint64* size, QString* error)
{
    return OpenRegularFile(QFile::encodeName(path), size, error);
}
#endif

#ifdef Q_OS_WIN
// The whole of an opened file that says it holds size bytes, at most limit.
std::optional<QByteArray> ReadOpened(QFile& file, qint64 size, qint64 limit, QString* error)
{
    if (size > limit) return Refuse(error, qt_error_string(EFBIG));
    // The size the system gives is read in one go; a file that says less than it holds
    // (some say 0) is read on to its end, never past limit + 1 bytes. Most hold just what
    // they say: a short look past it finds their end without room made for a whole chunk.
    QByteArray bytes = file.read(std::min<qint64>(limit + 1, size + 1));
    if (file.error() == QFileDevice::NoError && bytes.size() <= limit) {
        std::array<char, 256> look{};
        const qint64 looked =
            file.read(look.data(), std::min<qint64>(qint64{look.size()}, limit + 1 - bytes.size()));
        if (looked > 0) bytes.append(look.data(), looked);
        while (looked > 0 && file.error() == QFileDevice::NoError && bytes.size() <= limit) {
            const QByteArray more =
                file.read(std::min<qint64>(kReadChunk, limit + 1 - bytes.size()));
            if (more.isEmpty()) break;
            bytes += more;
        }
    }
    if (file.error() != QFileDevice::NoError) return Refuse(error, file.errorString());
    if (bytes.size() > limit) return Refuse(error, qt_error_string(EFBIG));
    return bytes;
}
#endif

#ifndef Q_OS_WIN
// The whole of a regular file of that name in the system's bytes, at most limit bytes,
// read with the system's own calls: a load reads a program at every request, and a file
// object of the toolkit costs more than the reading.
std::optional<QByteArray> ReadRegularFile(const QByteArray& native, qint64 limit, QString* error)
{
    struct stat st {};
    const int fd = OpenRegularDescriptor(native, st, error);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (st.st_size > limit) return Refuse(error, qt_error_string(EFBIG));
    // The size the system gives and one byte more, to find the end; a file that says less
    // than it holds (some say 0) is read on to its end, never past limit + 1 bytes.
    QByteArray bytes;
    qint64 room = std::min<qint64>(limit + 1, qint64{st.st_size} + 1);
    while (bytes.size() <= limit) {
        const qsizetype had = bytes.size();
        bytes.resize(had + room);
        const ssize_t got = ::read(fd, bytes.data() + had, static_cast<std::size_t>(room));
        if (got < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (got < 0) return Refuse(error, qt_error_string(errno));
        bytes.resize(had + got);
        if (got == 0) break;
        room = std::min<qint64>(kReadChunk, limit + 1 - bytes.size());
    }
    if (bytes.size() > limit) return Refuse(error, qt_error_string(EFBIG));
    return bytes;
}
#endif

}  // namespace

std::optional<QByteArray> ReadWholeFile(const QString& path, qint64 limit, QString* error)
{
#ifdef Q_OS_WIN
    qint64 size = 0;
    const std::unique_ptr<QFile> file = OpenRegularFile(path, &size, error);
    if (!file) return std::nullopt;
    return ReadOpened(*file, size, limit, error);
#else
    return ReadRegularFile(QFile::encodeName(path), limit, error);
#endif
}

std::optional<QByteArray> ReadWholeFile(const QByteArray& native, qint64 limit, QString* error)
{
#ifdef Q_OS_WIN
    return ReadWholeFile(QFile::decodeName(native), limit, error);
#else
    return ReadRegularFile(native, limit, error);
#endif
}

std::optional<QByteArray> ReadFileStart(const QString& path, qint64 count, qint64* length,
                                        QString* error)
{
    const std::unique_ptr<QFile> file = OpenRegularFile(path, length, error);
    if (!file) return std::nullopt;
    QByteArray bytes = file->read(count);
    if (file->error() != QFileDevice::NoError) return Refuse(error, file->errorString());
    return bytes;
}

std::optional<QString> MoveAside(const QString& path, QString* error)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString base = info.dir().filePath(info.completeBaseName());
    // Far more than a folder ever holds of one name: past it something else is wrong.
    constexpr int kMostNumbers = 10000;
    QString why = QStringLiteral("every name up to %1-%2%3 is taken")
                      .arg(info.completeBaseName())
                      .arg(kMostNumbers - 1)
                      .arg(suffix);
    for (int n = 1; n < kMostNumbers; ++n) {
        const QString candidate = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix);
        const QFileInfo there(candidate);
        if (there.exists() || there.isSymLink() || FindExisting(candidate)) continue;
        // The toolkit renames without replacing: a name taken meanwhile fails the rename.
        QFile file(path);
        if (file.rename(candidate)) return candidate;
        if (QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink()) continue;
        why = file.errorString();
        break;
    }
    if (error) *error = why;
    return std::nullopt;
}

std::optional<QByteArray> ReadLeadingLines(const QString& path, int lines, qint64 limit,
                                           QString* error)
{
    qint64 size = 0;
    const std::unique_ptr<QFile> file = OpenRegularFile(path, &size, error);
    if (!file) return std::nullopt;
    QByteArray bytes;
    int ended = 0;
    bool afterCr = false;  // an LF right after a CR ends no further line
    while (ended < lines) {
        const QByteArray more = file->read(std::min<qint64>(kLineChunk, limit + 1 - bytes.size()));
        if (file->error() != QFileDevice::NoError) return Refuse(error, file->errorString());
        if (more.isEmpty()) return bytes;
        for (qsizetype i = 0; i < more.size() && ended < lines; ++i) {
            const char c = more[i];
            if (c == '\r' || (c == '\n' && !afterCr)) ++ended;
            afterCr = c == '\r';
            if (ended == lines) {
                bytes += more.first(i + 1);
                return bytes;
            }
        }
        bytes += more;
        if (bytes.size() > limit)
            return Refuse(
                error,
                QStringLiteral("its first %1 lines run past %2 bytes").arg(lines).arg(limit));
    }
    return bytes;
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
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    // Dangling: the name it points to, followed as far as the links exist.
    QString target = info.symLinkTarget();
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    return target;
}

}  // namespace platform
