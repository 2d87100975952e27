#include "request/request_start.h"

#include "request/display.h"
#include "request/protocol.h"
#include "zx81/program_file.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace request {

namespace {

constexpr const char* kReceiving = kStatusReceiving;
constexpr const char* kLoadRequest = kStatusLoadRequest;
constexpr const char* kPrinting = kStatusPrinting;

constexpr std::array kCommands{
    CommandEntry{kSaveCommand, true, kLinkSaving, zx81::kZx81ImageStart, kReceiving, false},
    CommandEntry{kLoadCommand, true, kLinkLoading, zx81::kZx81ImageStart, kLoadRequest, false},
    CommandEntry{kLoadChosenCommand, true, kLinkLoading, zx81::kZx81ImageStart, kLoadRequest,
                 false},
    CommandEntry{kZX80LoadCommand, true, kLinkLoading, zx81::kZx80ImageStart, kLoadRequest, false},
    CommandEntry{kZX80SaveCommand, true, kLinkSaving, zx81::kZx80ImageStart, kReceiving, false},
    CommandEntry{kPrinterCommand, false, std::nullopt, std::nullopt, kPrinting, false},
    CommandEntry{kAnyOtherByte, true, std::nullopt, std::nullopt, nullptr, true},
};

// The row of each byte, looked up once at every byte the machine sends: most are no
// command, and each would otherwise be compared with every row.
constexpr auto kRowOfByte = [] {
    std::array<std::uint8_t, 256> rows{};
    for (std::size_t byte = 0; byte < rows.size(); ++byte) {
        rows[byte] = static_cast<std::uint8_t>(kCommands.size() - 1);
        for (std::size_t row = 0; row + 1 < kCommands.size(); ++row)
            if (kCommands[row].byte == static_cast<int>(byte))
                rows[byte] = static_cast<std::uint8_t>(row);
    }
    return rows;
}();

}  // namespace

const CommandEntry& CommandFor(unsigned char byte)
{
    return kCommands[kRowOfByte[byte]];
}

void ResetRequest(Context& context)
{
    TransferState& state = context.state;
    state.NameComplete = false;
    state.TransferredFile.clear();
    state.EndAddress = 0;
    state.CurrentAddress = zx81::kZx81ImageStart;
    context.display.ResetDetails();
    // The line of how the last transfer ended is not left standing over the next one.
    context.display.setOutcome(QString());
    state.TransferPath = context.settings.DefaultPath;
    state.ZX81Format = context.options.zx81Format();
    state.ZX80Format = context.options.zx80Format();
    state.PickedPath.clear();
}

const CommandEntry& BeginRequest(Context& context, QByteArray& buffer)
{
    const CommandEntry& entry = CommandFor(static_cast<unsigned char>(buffer.front()));
    TransferState& state = context.state;
    if (entry.resetsRequest) ResetRequest(context);
    if (entry.currentAddress) state.CurrentAddress = *entry.currentAddress;
    if (entry.linkState) state.LinkState = *entry.linkState;
    buffer.remove(0, 1);
    if (entry.status) context.display.setStatus(QString::fromLatin1(entry.status));
    return entry;
}

}  // namespace request
