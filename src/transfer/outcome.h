#pragma once

#include <QString>

// The line the main window shows about how the last transfer ended, and the reasons that
// error boxes show under their text.
namespace transfer {

// "Saved PONG.P81 in /home/ann/zx/, 604 bytes"
QString SavedOutcome(const QString& fileName, const QString& directory, qint64 bytes);
// "Sent PONG.P81, 600 bytes"
QString SentOutcome(const QString& fileName, qint64 bytes);
// A save stopped by Reset: "Reset: PONG.P81 kept as it was" when the file was there
// before, else what came is kept under the name.
QString SaveResetOutcome(const QString& fileName, bool keptAsItWas, qint64 bytes);
// A send stopped by Reset.
QString SendResetOutcome(const QString& fileName, qint64 sent, qint64 total);
// A failed save or send: "Not saved: " or "Not sent: " and the reason.
QString NotSavedOutcome(const QString& reason);
QString NotSentOutcome(const QString& reason);

// Reasons: "/home/ann/zx/ cannot be written (Permission denied)".
QString CannotWrite(const QString& place, const QString& error);
QString CannotRead(const QString& place, const QString& error);
// "/home/ann/zx/PONG.P81 holds no ZX81 program that can be sent: " and why.
QString NoProgramIn(const QString& path, const QString& machine, const QString& why);

}  // namespace transfer
