#pragma once

#include <QIcon>

namespace app {

// The program's icon, shared by all its windows: a cassette.
QIcon AppIcon();

}  // namespace app
