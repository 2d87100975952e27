#include "transfer/failed_save.h"

namespace transfer {

namespace {

// Follows the dropped bytes through the name and the image. True once the byte before
// E_LINE has gone by.
class DroppedSave {
public:
    DroppedSave(request::TransferState& state, const ImageLayout& layout, bool nameComplete)
        : state_(state), layout_(layout), inName_(!nameComplete)
    {}

    bool drop(quint8 b)
    {
        if (inName_) {
            inName_ = b < 128;
            return false;
        }
        const int address = state_.CurrentAddress;
        if (address == layout_.elineAddress) state_.EndAddress = b;
        if (address == layout_.elineAddress + 1) state_.EndAddress += 256 * b;
        state_.CurrentAddress = address + 1;
        return finished();
    }

    // Before E_LINE's high byte has come, EndAddress holds at most its low byte, which no
    // address of the image can equal.
    bool finished() const { return !inName_ && state_.CurrentAddress == state_.EndAddress; }

private:
    request::TransferState& state_;
    const ImageLayout& layout_;
    bool inName_;
};

}  // namespace

void FailSave(request::Context& context, QByteArray& buffer, const ImageLayout& layout,
              const QString& reason, bool nameComplete)
{
    ReportFailure(context, kInvalidFilename, reason);
    DroppedSave save(context.state, layout, nameComplete);
    std::chrono::milliseconds lastByte = context.clock();
    bool done = save.finished();
    while (!done) {
        request::ReadChunk(context, buffer);
        if (!buffer.isEmpty()) lastByte = context.clock();
        for (qsizetype i = 0; i < buffer.size() && !done; ++i)
            done = save.drop(static_cast<quint8>(buffer[i]));
        // What follows the image's last byte in the same chunk goes with it, as after a
        // save that succeeds.
        buffer.clear();
        if (done) break;
        YieldPass(context, true);
        if (context.state.AbortFlag) break;
        if (context.clock() - lastByte >= context.failedSaveSilence) break;
    }
    buffer.clear();
}

}  // namespace transfer
