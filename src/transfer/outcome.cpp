#include "transfer/outcome.h"

namespace transfer {

QString SavedOutcome(const QString& fileName, const QString& directory, qint64 bytes)
{
    return QStringLiteral("Saved %1 in %2, %3 bytes").arg(fileName, directory).arg(bytes);
}

QString SentOutcome(const QString& fileName, qint64 bytes)
{
    return QStringLiteral("Sent %1, %2 bytes").arg(fileName).arg(bytes);
}

QString SaveResetOutcome(const QString& fileName, bool keptAsItWas, qint64 bytes)
{
    if (keptAsItWas) return QStringLiteral("Reset: %1 kept as it was").arg(fileName);
    return QStringLiteral("Reset: %1 holds the first %2 bytes").arg(fileName).arg(bytes);
}

QString SendResetOutcome(const QString& fileName, qint64 sent, qint64 total)
{
    return QStringLiteral("Reset: %1 of %2 bytes of %3 sent").arg(sent).arg(total).arg(fileName);
}

QString NotSavedOutcome(const QString& reason)
{
    return QStringLiteral("Not saved: ") + reason;
}

QString NotSentOutcome(const QString& reason)
{
    return QStringLiteral("Not sent: ") + reason;
}

QString CannotWrite(const QString& place, const QString& error)
{
    return QStringLiteral("%1 cannot be written (%2)").arg(place, error);
}

QString CannotRead(const QString& place, const QString& error)
{
    return QStringLiteral("%1 cannot be read (%2)").arg(place, error);
}

QString NoProgramIn(const QString& path, const QString& machine, const QString& why)
{
    return QStringLiteral("%1 holds no %2 program that can be sent: %3").arg(path, machine, why);
}

}  // namespace transfer
