#pragma once

namespace serial {

// Lets the event loop handle what waits. When nothing waits it sleeps until the next
// event, at most about a millisecond, so that a transfer polling the link between
// bytes costs little processor time and still never stalls the line.
void YieldToEventLoop();

}  // namespace serial
