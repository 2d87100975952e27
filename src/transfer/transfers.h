#pragma once

#include "request/context.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The ZX81 and ZX80 program transfers that the dispatcher calls.
namespace transfer {

// ZX81 SAVE: the cassette name and the image arrive; written as .P81 or .P.
void ReceiveZX81Program(request::Context& context, QByteArray& buffer);

// ZX81 LOAD: pcBaseName empty means the name is read from buffer and the file found by it.
void SendZX81Program(request::Context& context, QByteArray& buffer, const QString& pcBaseName,
                     QString& defaultExtension);

// The "Send ZX81 Program" dialog; nothing when cancelled or the name has no extension.
std::optional<request::Zx81Choice> ChooseZX81File(request::Context& context);

// The ZX80 dialogs: the chosen base name in upper case, or empty.
QString ChooseZX80File(request::Context& context, bool loadMode);
// An empty name (no file chosen) writes nothing and drops the program the machine sends.
void ReceiveZX80Program(request::Context& context, const QString& name, QByteArray& buffer);
void SendZX80Program(request::Context& context, QString& name);

// Writes "Directory_Listing" with the ZX81 default format's extension into directory, or
// shows why it could not.
void BuildDirectoryListing(request::Context& context, const QString& directory);

}  // namespace transfer
