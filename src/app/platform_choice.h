#pragma once

#include "app/command_line.h"

#include <QString>

#include <optional>

// Which window system the windows go to. A Wayland client cannot place its windows (the
// compositor does), and Tolvane's windows stand beside the main window, clear of it: in a
// Wayland session that also offers an X server (XWayland), they go to X11, where they keep
// their places and the desktop's own title bars, unless the user chose a platform.
namespace app {

// What the session says of itself, from its environment.
struct Session {
    QString qpaPlatform;     // QT_QPA_PLATFORM: the user's choice of platform
    QString sessionType;     // XDG_SESSION_TYPE
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString display;         // DISPLAY: an X server is offered
};

Session SessionFromEnvironment();

// The platform to ask the toolkit for; nothing to leave the choice to the toolkit (and the
// user, whose -platform or QT_QPA_PLATFORM always wins).
std::optional<QString> PlatformToAsk(const CommandLine& line, const Session& session);

}  // namespace app
