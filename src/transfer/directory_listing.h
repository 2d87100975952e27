#pragma once

#include "platform/paths.h"

#include <QString>
#include <QStringList>

// Where the listing of a directory is read from and how the ZX81 is shown that directory.
namespace transfer {

// The program files a listing shows.
inline const QStringList kListingPatterns = {QStringLiteral("*.P81"), QStringLiteral("*.P"),
                                             QStringLiteral("*.81")};

// A directory beginning with "." is taken under defaultPath; one beginning with the
// separator under defaultPath's drive, where the style has drives.
QString ListingDirectory(const QString& directory, const QString& defaultPath,
                         platform::PathStyle style);

// The directory written the ZX81's way, with "/" for the style's separator.
QString ZX81DirectoryText(const QString& directory, platform::PathStyle style);

}  // namespace transfer
