#pragma once

#include "link/context.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The ZX81 and ZX80 program transfers that the dispatcher calls.
namespace transfer {

// ZX81 SAVE: the cassette name and the image arrive; written as .P81 or .P.
void ReceiveZX81Program(serial::Context& context, QByteArray& buffer);

// ZX81 LOAD: pcBaseName empty means the name is read from buffer and the file found by it.
void SendZX81Program(serial::Context& context, QByteArray& buffer, const QString& pcBaseName,
                     QString& defaultExtension);

struct Zx81Choice {
    QByteArray encodedName;  // EncodeZX81Name of the base name
    QString baseName;        // upper case
};
// The "Send ZX81 Program" dialog; nothing when cancelled or the name has no extension.
std::optional<Zx81Choice> ChooseZX81File(serial::Context& context);

// The ZX80 dialogs: the chosen base name in upper case, or empty.
QString ChooseZX80File(serial::Context& context, bool loadMode);
void ReceiveZX80Program(serial::Context& context, const QString& name, QByteArray& buffer);
void SendZX80Program(serial::Context& context, QString& name);

// Writes "Directory_Listing" with the ZX81 default format's extension into directory, or
// shows why it could not.
void BuildDirectoryListing(serial::Context& context, const QString& directory);

}  // namespace transfer
