// How DTR paces the emulated machine through whole requests: raised while the PC reads,
// low whenever it will not read for a while, and changed a few times per request, never
// once or twice per byte (on a USB adapter every change of DTR costs a millisecond or more).
#include "app/command_table.h"
#include "request/dispatcher.h"
#include "request/protocol.h"
#include "support/printout_fixture.h"
#include "support/transfer_rig.h"
#include "zx81/charset.h"

#include <gtest/gtest.h>

namespace {

// The real dispatcher and requests over the rig's link, idle as start-up leaves them.
struct Link {
    explicit Link(SimulatedPeer::Pacing pacing) : t(pacing)
    {
        t.peer.setEventHandler([this](port::PortEvent e) { dispatcher.OnComm(e); });
        t.peer.setDtr(true);
        t.peer.clearRecord();
    }
    bool runToIdle()
    {
        return ProcessEventsUntil([&] {
            return t.peer.unsent() == 0 && t.peer.unread() == 0 &&
                   t.state.LinkState == request::kLinkIdle && t.peer.dtr();
        });
    }

    TransferRig t;
    request::Dispatcher dispatcher{t.context, app::CommandTable()};
};

QByteArray Command(int byte)
{
    return QByteArray(1, static_cast<char>(byte));
}

}  // namespace

TEST(LinkPacing, ASaveOrAPrintoutChangesDtrAFewTimesNotPerByte)
{
    const QByteArray name = zx81::EncodeZX81Name("PONG");
    const QByteArray zx81Image = Zx81Image(16393 + 16000);
    const QByteArray zx80Image = Zx80Image(16384 + 16000);
    const QByteArray line = WireLine(Line({{0, 128}, {255, 1}}));
    const struct {
        const char* what;
        QByteArray sent;
        QString answer;  // the ZX80 save's dialog
        QString file;
        qsizetype fileSize;
        int mostChanges;
    } cases[] = {
        // Lowered for the burst, raised by the first read, lowered while the file is put
        // in place, raised when the link is idle again.
        {"a 16 KB ZX81 save",
         Command(32) + name + zx81Image,
         {},
         "PONG.P81",
         name.size() + zx81Image.size(),
         4},
        {"a 16 KB ZX80 save", Command(160) + zx80Image, "GAME.P80", "GAME.P80", zx80Image.size(),
         4},
        // At most four for each line.
        {"three printer lines",
         Command(27) + line + Command(27) + line + Command(27) + line,
         {},
         "PrintOut.bmp",
         62 + 3 * 256,
         12},
    };
    for (auto pacing : {SimulatedPeer::Pacing::OneByteAtATime, SimulatedPeer::Pacing::Instant}) {
        for (const auto& c : cases) {
            Link link(pacing);
            if (!c.answer.isEmpty()) link.t.rig.dialogs.answer(link.t.dir() + c.answer);

            link.t.peer.send(c.sent);

            ASSERT_TRUE(link.runToIdle()) << c.what;
            EXPECT_TRUE(link.t.rig.messages.shown.empty()) << c.what;
            EXPECT_EQ(ReadFile(link.t.dir() + c.file).size(), c.fileSize) << c.what;
            EXPECT_LE(link.t.peer.dtrChanges(), c.mostChanges) << c.what;
            EXPECT_GT(link.t.peer.dtrChanges(), 0) << c.what;
        }
    }
}

TEST(LinkPacing, TheMachineWaitsWhileThePcDoesNotRead)
{
    const QByteArray pong = zx81::EncodeZX81Name("PONG");
    enum class Probe { Dialog, Message, RequestEnded, PrintoutShown };
    const struct {
        const char* what;
        QByteArray sent;
        Probe probe;
    } cases[] = {
        {"the ZX80 save's dialog", Command(160) + Zx80Image(16384 + 500), Probe::Dialog},
        {"the dialog of a ZX81 load whose file is missing", Command(10) + pong, Probe::Dialog},
        {"the message box of a failed save", Command(32) + pong + Zx81Image(16400, 300),
         Probe::Message},
        {"the windows shown after a save (the program listing)",
         Command(32) + pong + Zx81Image(16393 + 300), Probe::RequestEnded},
        {"a printer line added to the printout", Command(27) + WireLine(Line({{3, 7}})),
         Probe::PrintoutShown},
    };
    for (const auto& c : cases) {
        Link link(SimulatedPeer::Pacing::OneByteAtATime);
        std::vector<bool> dtr;
        const auto record = [&] { dtr.push_back(link.t.peer.dtr()); };
        switch (c.probe) {
        case Probe::Dialog:
            link.t.rig.dialogs.whileOpen = record;
            break;
        case Probe::Message:
            link.t.rig.messages.whileOpen = record;
            break;
        case Probe::RequestEnded:
            link.t.context.requestEnded = [&](int) { record(); };
            break;
        case Probe::PrintoutShown:
            link.t.context.loadPrintout = record;
            break;
        }
        link.t.peer.send(c.sent);

        ASSERT_TRUE(link.runToIdle()) << c.what;
        ASSERT_FALSE(dtr.empty()) << c.what;
        EXPECT_EQ(dtr, std::vector<bool>(dtr.size(), false)) << c.what;
    }
}
