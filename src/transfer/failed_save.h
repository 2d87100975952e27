#pragma once

#include "request/context.h"
#include "transfer/transfer_steps.h"

#include <QByteArray>

namespace transfer {

// Reads and drops what the emulated machine still sends of a request the PC does not
// take. The machine cannot know that the PC stopped, and sends on regardless: the rest of
// the cassette name first when its end has not come (nameComplete false), then, for a
// save (image given), the image up to E_LINE, learnt from the system variables as they
// pass. None of these bytes may be taken for a command. A pause of the context's
// failedSaveSilence in the line means the machine has given up sending, and ends the wait,
// as Exit and a lost device do; Reset does not, since the machine would only go on sending.
// Returns the bytes of the name that came during the wait (its flagged end included when it
// came), buffer empty.
QByteArray DropRest(request::Context& context, QByteArray& buffer, const ImageLayout* image,
                    bool nameComplete);

// Ends a save that failed ("Invalid Filename", shown once with the reason under it) and
// drops the rest of its program.
void FailSave(request::Context& context, QByteArray& buffer, const ImageLayout& layout,
              const QString& reason, bool nameComplete = true);

// Ends a save that Reset stopped: the last-transfer line says so at once, naming the save
// (what, empty when it is not known yet) and what became of its file (fileNote, when one
// was made), and the rest of its program is dropped. Returns the bytes of the name that
// came during the wait, as DropRest does.
QByteArray StopSave(request::Context& context, QByteArray& buffer, const ImageLayout& layout,
                    bool nameComplete, const QString& what, const QString& fileNote = {});

}  // namespace transfer
