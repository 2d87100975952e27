#include "support/simulated_peer.h"

#include <QCoreApplication>
#include <QThread>

#include <cstddef>
#include <new>
#include <vector>

namespace {
constexpr qint64 kByteNs = 1'000'000'000LL / 960;  // 10 bits per byte at 9600 baud
constexpr qint64 kOutputBufferBytes = 512;

// The event that tells the PC that bytes have arrived.
QEvent::Type ReceiveEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// The fuzzer has the machine send millions of bytes, one event each at the slowest pacing:
// the events' memory is kept for the next ones rather than given back each time. At most
// one event per peer waits at a time, so the store stays as small as the peers alive.
class ReceiveEvent : public QEvent {
public:
    ReceiveEvent() : QEvent(ReceiveEventType()) {}
    static void* operator new(std::size_t size)
    {
        if (size != sizeof(ReceiveEvent) || Spare().empty()) return ::operator new(size);
        void* memory = Spare().back();
        Spare().pop_back();
        return memory;
    }
    static void operator delete(void* memory, std::size_t size)
    {
        if (size != sizeof(ReceiveEvent) || Spare().size() >= kKept)
            return ::operator delete(memory);
        Spare().push_back(memory);
    }

private:
    static constexpr std::size_t kKept = 16;
    // Events are posted and delivered on the thread that runs the peers' event loop.
    struct Store : std::vector<void*> {
        ~Store()
        {
            for (void* memory : *this) ::operator delete(memory);
        }
    };
    static Store& Spare()
    {
        thread_local Store spare;
        return spare;
    }
};
}  // namespace

SimulatedPeer::SimulatedPeer(Pacing pacing) : pacing_(pacing)
{
    monotonic_.start();
    clock_ = [this] { return monotonic_.elapsed(); };
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(1);
    connect(&tick_, &QTimer::timeout, this, [this] {
        if (pacing_ == Pacing::RealTime)
            advanceRealTime();
        else
            release();
        if (pending_.empty() && !inFlight_) tick_.stop();
    });
}

void SimulatedPeer::send(const QByteArray& bytes)
{
    for (char byte : bytes) {
        pending_.push_back({byte, nextPause_});
        nextPause_ = 0;
    }
    if (pacing_ == Pacing::RealTime)
        advanceRealTime();
    else
        release();
    scheduleTick();
}

void SimulatedPeer::send(std::initializer_list<int> bytes)
{
    QByteArray data;
    for (int b : bytes) data.append(static_cast<char>(b));
    send(data);
}

void SimulatedPeer::pause(int msecs)
{
    nextPause_ += msecs;
}

void SimulatedPeer::clearRecord()
{
    written_.clear();
    dtrHistory_.clear();
    raises_ = 0;
    dtrChanges_ = 0;
    readsWithData_ = 0;
}

void SimulatedPeer::postReceiveEvent()
{
    QMetaObject::invokeMethod(
        this, [this] { raiseEvent(port::PortEvent::Receive); }, Qt::QueuedConnection);
}

void SimulatedPeer::postOtherEvent()
{
    QMetaObject::invokeMethod(
        this, [this] { raiseEvent(port::PortEvent::Other); }, Qt::QueuedConnection);
}

bool SimulatedPeer::open()
{
    ++opens_;
    return openSucceeds_;
}

void SimulatedPeer::setDtr(bool raised)
{
    if (pacing_ == Pacing::RealTime) advanceRealTime();
    dtrHistory_.push_back(raised);
    if (raised == dtr_) return;
    ++dtrChanges_;
    if (dtrChangeCost_.count() > 0)
        QThread::usleep(static_cast<unsigned long>(dtrChangeCost_.count()));
    dtr_ = raised;
    if (raised) {
        ++raises_;
        if (pacing_ == Pacing::RealTime) dtrSinceNs_ = monotonic_.nsecsElapsed();
        if (pacing_ != Pacing::RealTime) release();
    }
    scheduleTick();
}

qint64 SimulatedPeer::bytesWaiting()
{
    if (pacing_ == Pacing::RealTime)
        advanceRealTime();
    else
        release();
    return readable_.size();
}

QByteArray SimulatedPeer::readAll()
{
    if (pacing_ == Pacing::RealTime)
        advanceRealTime();
    else
        release();
    if (readable_.isEmpty()) return {};
    ++readsWithData_;
    // A copy of what waits, with the buffer kept for the bytes that come next: at the
    // slowest pacing one byte waits at a time, and a buffer made anew for each costs more.
    QByteArray out(readable_.constData(), readable_.size());
    readable_.resize(0);
    return out;
}

std::optional<QString> SimulatedPeer::writeByte(char byte)
{
    if (writesFail_) return writeRefusal_;
    written_.append(byte);
    if (pacing_ == Pacing::RealTime) {
        const qint64 now = monotonic_.nsecsElapsed();
        writeDoneAtNs_ = std::max(now, writeDoneAtNs_) + kByteNs;
        // Like the port's output buffer: a full buffer holds the writer back.
        const qint64 backlog = writeDoneAtNs_ - now;
        if (backlog > kOutputBufferBytes * kByteNs)
            QThread::usleep(
                static_cast<unsigned long>((backlog - kOutputBufferBytes * kByteNs) / 1000));
    }
    return std::nullopt;
}

void SimulatedPeer::waitForInput(int msecs)
{
    if (pacing_ != Pacing::RealTime) {
        release();
        return;
    }
    advanceRealTime();
    if (!readable_.isEmpty() || !inFlight_) return;
    const qint64 waitNs =
        std::min<qint64>(inFlightDoneNs_ - monotonic_.nsecsElapsed(), msecs * 1'000'000LL);
    if (waitNs > 0) QThread::usleep(static_cast<unsigned long>(waitNs / 1000));
    advanceRealTime();
}

void SimulatedPeer::release()
{
    if (!dtr_) return;
    if (pacing_ == Pacing::OneByteAtATime && !readable_.isEmpty()) return;
    while (!pending_.empty()) {
        const Item& item = pending_.front();
        if (item.pauseBefore > 0 && clock_() - lastReleaseMs_ < item.pauseBefore) break;
        makeReadable(item.byte);
        pending_.pop_front();
        if (pacing_ == Pacing::OneByteAtATime) break;
    }
}

void SimulatedPeer::advanceRealTime()
{
    const qint64 now = monotonic_.nsecsElapsed();
    for (;;) {
        if (inFlight_) {
            if (inFlightDoneNs_ > now) break;
            inFlight_ = false;
            lineFreeAtNs_ = inFlightDoneNs_;
            makeReadable(pending_.front().byte);
            pending_.pop_front();
            continue;
        }
        if (pending_.empty() || !dtr_) break;
        qint64 start = std::max(lineFreeAtNs_, dtrSinceNs_);
        if (pending_.front().pauseBefore > 0)
            start = std::max(
                start, lastReleaseMs_ * 1'000'000LL + pending_.front().pauseBefore * 1'000'000LL);
        if (start > now) break;
        inFlight_ = true;
        inFlightDoneNs_ = start + kByteNs;
    }
}

void SimulatedPeer::makeReadable(char byte)
{
    readable_.append(byte);
    lastReleaseMs_ = pacing_ == Pacing::RealTime ? monotonic_.nsecsElapsed() / 1'000'000 : clock_();
    if (notifyPosted_) return;
    notifyPosted_ = true;
    // A plain event rather than a queued call: the fuzzer has the machine send millions of
    // bytes, and a call costs twice the objects for the same place in the queue.
    QCoreApplication::postEvent(this, new ReceiveEvent);
}

bool SimulatedPeer::event(QEvent* event)
{
    if (event->type() != ReceiveEventType()) return QObject::event(event);
    notifyPosted_ = false;
    raiseEvent(port::PortEvent::Receive);
    return true;
}

void SimulatedPeer::scheduleTick()
{
    if ((!pending_.empty() || inFlight_) && !tick_.isActive()) tick_.start();
}
