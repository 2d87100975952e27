#include "link/context.h"
#include "link/serial_port.h"

namespace serial {

void ReadChunk(Context& context, QByteArray& buffer)
{
    context.port.setDtr(true);
    buffer += context.port.readAll();
    context.port.setDtr(false);
}

}  // namespace serial
