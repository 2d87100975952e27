#include "request/dispatcher.h"

#include "request/display.h"
#include "request/protocol.h"
#include "request/request_start.h"

namespace request {

Dispatcher::Dispatcher(Context& context, Handlers handlers)
    : context_(context), handlers_(std::move(handlers))
{}

void Dispatcher::OnComm(port::PortEvent event)
{
    port::SerialPort& port = context_.port;
    TransferState& state = context_.state;

    port.setDtr(false);
    // While a transfer yields, its own ReadChunk collects the bytes: only keep the
    // emulated machine sending.
    if (state.LinkState != kLinkIdle || event != port::PortEvent::Receive) {
        port.setDtr(true);
        return;
    }
    QByteArray buffer = port.readAll();
    if (buffer.isEmpty()) {
        port.setDtr(true);
        return;
    }
    // A printer line is being collected (this is a modal loop inside it): its bytes are
    // lost, and DTR stays with the printer.
    if (state.PrintingFlag) return;

    QString fileName;  // the last name a dialog gave in this burst
    while (!buffer.isEmpty()) {
        const CommandEntry& entry = BeginRequest(context_, buffer);
        if (entry.dropped) continue;
        switch (entry.byte) {
        case kSaveCommand:
            handlers_.ReceiveZX81Program(context_, buffer);
            RefreshOptionsWindow();
            break;
        case kLoadCommand:
            handlers_.SendZX81Program(context_, buffer, QString(), state.ZX81Format);
            break;
        case kLoadChosenCommand: {
            // Whatever followed the command byte gives way to the chosen file's name.
            const auto choice = handlers_.ChooseZX81File(context_);
            buffer = choice ? choice->encodedName : QByteArray();
            if (choice) fileName = choice->baseName;
            if (!buffer.isEmpty())
                handlers_.SendZX81Program(context_, buffer, fileName, state.ZX81Format);
            break;
        }
        case kZX80LoadCommand:
            fileName = handlers_.ChooseZX80File(context_, true);
            if (!fileName.isEmpty()) handlers_.SendZX80Program(context_, fileName);
            break;
        case kZX80SaveCommand:
            fileName = handlers_.ChooseZX80File(context_, false);
            // Cancelled: what followed is read as further commands. Stopped by Reset, the
            // save still drops the program that follows, which the machine sends regardless.
            if (fileName.isEmpty() && !state.AbortFlag) break;
            handlers_.ReceiveZX80Program(context_, fileName, buffer);
            RefreshOptionsWindow();
            break;
        case kPrinterCommand:
            state.PrintingFlag = true;
            handlers_.Printing(context_, buffer);
            state.PrintingFlag = false;
            break;
        }
        if (context_.requestEnded) context_.requestEnded(entry.byte);
    }

    // End of the burst.
    context_.display.setStatus(QString());
    (void)context_.display.setProgressValue(0);
    state.LinkState = kLinkIdle;
    state.AbortFlag = false;
    while (!port.readAll().isEmpty()) {
    }
    port.setDtr(true);
}

void Dispatcher::Reset()
{
    if (context_.state.AbortFlag) return;
    context_.state.AbortFlag = true;
    context_.port.setDtr(false);
}

void Dispatcher::RefreshOptionsWindow()
{
    if (context_.options.isShown()) context_.options.RefreshOptionsWindow();
}

}  // namespace request
