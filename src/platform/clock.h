#pragma once

#include <chrono>

namespace platform {

// The program's clock for every timeout of the link: milliseconds on a clock that only
// runs forward, so that setting the date and time back, or a change to summer time, never
// makes a wait last longer or end sooner.
inline std::chrono::milliseconds SteadyClock()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace platform
