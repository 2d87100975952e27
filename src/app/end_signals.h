#pragma once

#include <functional>

namespace app {

// The desktop ends a program by a signal (SIGTERM when the session ends, SIGHUP when
// its terminal goes, SIGINT for Ctrl+C): each of them is turned into endAction on the
// GUI thread, so that the program ends by its Exit action and keeps its settings.
// Nothing happens where the platform has no such signals.
void OnEndSignals(const std::function<void()>& endAction);

}  // namespace app
