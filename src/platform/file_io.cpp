#include "platform/file_io.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>

namespace platform {

std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error) *error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<QString> WriteFileSafely(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    // commit() can succeed after a short write, so every step is checked before it.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A short write (a full disk, a size limit) leaves the device with no text of its
        // own ("Unknown error"): the system's reason is in errno.
        const int systemError = errno;
        const QString reason = systemError != 0 ? qt_error_string(systemError) : file.errorString();
        file.cancelWriting();
        file.commit();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return std::nullopt;
}

}  // namespace platform
