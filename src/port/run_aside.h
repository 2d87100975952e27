#pragma once

#include <functional>

namespace port {

// Runs work on a thread beside the event loop's and returns once it has ended, serving the
// event loop meanwhile: a sync of the disk that takes a tenth of a second no longer stops
// the windows, the timers or the link's events. What the user does waits until the work has
// ended, as it did while such work held the loop, so that no click can change or begin to
// write what the work is writing. work must touch nothing that the event loop's handlers
// touch meanwhile. Where the thread has no event loop, or no thread can be had, work runs
// at once. One thread, kept from the first call, does all such work in turn.
void RunAside(const std::function<void()>& work);

}  // namespace port
