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

    // While a transfer yields, its own reads collect the bytes, and DTR stays as the
    // transfer set it: raised while it reads, low while a dialog or a message box of its
    // own is open.
    if (state.LinkState != kLinkIdle) return;
    // Nothing to do: the emulated machine may send (after a Reset while idle too).
    if (event != port::PortEvent::Receive) {
        port.setDtr(true);
        return;
    }
    QByteArray buffer = port.readAll();
    if (buffer.isEmpty()) {
        port.setDtr(true);
        return;
    }
    // The machine waits while the burst's requests are set up.
    port.setDtr(false);
    // A printer line is being collected (this is a modal loop inside it): its bytes are
    // lost, and DTR stays low with the printer.
    if (state.PrintingFlag) return;

    QString fileName;  // the last name a dialog gave in this burst
    while (!buffer.isEmpty()) {
        const CommandEntry& entry = BeginRequest(context_, buffer);
        if (entry.dropped) continue;
        bool saved = false;
        switch (entry.byte) {
        case kSaveCommand:
            handlers_.ReceiveZX81Program(context_, buffer);
            saved = true;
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
            // With no file chosen (cancelled, or stopped by Reset) the receive still drops the
            // program that follows, which the machine sends regardless.
            handlers_.ReceiveZX80Program(context_, fileName, buffer);
            saved = true;
            break;
        case kPrinterCommand:
            state.PrintingFlag = true;
            handlers_.Printing(context_, buffer);
            state.PrintingFlag = false;
            break;
        }
        // The request is over: the machine waits while the windows show it.
        port.setDtr(false);
        if (saved) RefreshOptionsWindow();
        if (context_.requestEnded) context_.requestEnded(entry.byte);
    }

    // End of the burst.
    context_.display.setStatus(QString());
    context_.display.setProgressValue(0);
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
