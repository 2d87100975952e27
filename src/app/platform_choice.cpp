#include "app/platform_choice.h"

namespace app {

Session SessionFromEnvironment()
{
    return {
        .qpaPlatform = qEnvironmentVariable("QT_QPA_PLATFORM"),
        .sessionType = qEnvironmentVariable("XDG_SESSION_TYPE"),
        .waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY"),
        .display = qEnvironmentVariable("DISPLAY"),
    };
}

std::optional<QString> PlatformToAsk(const CommandLine& line, const Session& session)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (line.platform || !session.qpaPlatform.isEmpty()) return std::nullopt;
    const bool wayland =
        session.sessionType.compare(QStringLiteral("wayland"), Qt::CaseInsensitive) == 0 ||
        !session.waylandDisplay.isEmpty();
    const bool xServer = !session.display.isEmpty() || line.display;
    if (wayland && xServer) return QStringLiteral("xcb");
#else
    Q_UNUSED(line);
    Q_UNUSED(session);
#endif
    return std::nullopt;
}

}  // namespace app
