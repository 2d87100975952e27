#include "port/serial_port.h"
#include "request/context.h"

namespace request {

void ReadChunk(Context& context, QByteArray& buffer)
{
    context.port.setDtr(true);
    buffer += context.port.readAll();
}

}  // namespace request
