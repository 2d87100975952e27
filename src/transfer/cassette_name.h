#pragma once

#include "platform/paths.h"

#include <QString>

// Cassette names mapped to PC directories and file names.
namespace transfer {

enum class Side { Save, Load };

struct ResolvedName {
    QString TransferPath;  // ends with the style's separator
    QString baseName;
    QString extension;     // load side: empty, or from the last "." on, dot included
    bool listing = false;  // load side: answer with the listing of TransferPath
    // Normal mode only: the name would reach outside TransferPath on this file system
    // (it holds a separator), so it names no file there.
    bool outsideDirectory = false;
};

// Pure text work over a path style: no file system is touched. Names from the ZX81 side
// are passed decoded; "/" in them is the ZX81's way of writing a separator.
ResolvedName ResolveCassetteName(const QString& name, Side side, qint16 pcPathMode,
                                 const QString& defaultPath, const QString& transferPath,
                                 platform::PathStyle style = platform::HostStyle());

}  // namespace transfer
