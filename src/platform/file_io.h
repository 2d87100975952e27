#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// The whole file, or nothing with the reason in error.
std::optional<QByteArray> ReadWholeFile(const QString& path, QString* error = nullptr);

// Replaces path with bytes through a temporary file in the same directory, so that a
// failure or a crash leaves the old content whole. The failure's description, or
// nothing on success.
std::optional<QString> WriteFileSafely(const QString& path, const QByteArray& bytes);

}  // namespace platform
