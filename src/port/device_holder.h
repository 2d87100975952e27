#pragma once

#include <QString>

#include <optional>

namespace port {

// Who keeps a serial device from this program, in words for the user.
//
// The lock file that serial programs leave beside each other ("LCK..ttyUSB0" in the
// first lock directory that can be used, as QSerialPort looks for it): "locked by
// process 1234 (minicom)", or, when that process has ended (it was killed and left its
// lock behind), which file to remove; a lock that names no process (empty, or one this
// user may not read) says so and how to remove it. Nothing when there is no lock file.
std::optional<QString> LockHolder(const QString& deviceName);
// Where that lock file is, or would be made; empty where there are none.
QString LockFilePath(const QString& deviceName);

// Another process that has the device open, as the system tells it (only processes the
// user may look at): "in use by process 1234 (screen)". Nothing when none is seen.
std::optional<QString> ProcessHolding(const QString& deviceName);

}  // namespace port
