#include "printer/printing.h"
#include "port/qt_serial_port.h"
#include "printer/bitmap.h"
#include "support/printout_fixture.h"
#include "support/pty.h"

#include <gtest/gtest.h>

#include <QDateTime>

using printer::Printing;

namespace {

// One timeline for the emulated machine's pauses and the idle clock: every reading of
// the clock moves it on by a millisecond, so a quiet link always runs out of time.
struct FakeTime {
    explicit FakeTime(PrintoutRig& rig, qint64 startMs) : ms(startMs)
    {
        rig.peer.setClock([this] { return ms; });
        rig.context.clock = [this] { return std::chrono::milliseconds(++ms); };
    }
    qint64 ms;
};

}  // namespace

TEST(Printing, AWholeLineInTheBufferIsPrintedWithoutTouchingThePort)
{
    PrintoutRig rig;
    int yields = 0;
    rig.context.yield = [&] { ++yields; };
    // Two lines back to back, then the start of another command.
    QByteArray buffer =
        WireLine(Line({{0, 128}})) + Bytes({27}) + WireLine(Line({{255, 1}})) + Bytes({32, 1});

    Printing(rig.context, buffer);
    EXPECT_EQ(buffer, Bytes({27}) + WireLine(Line({{255, 1}})) + Bytes({32, 1}));
    buffer.remove(0, 1);  // the dispatcher takes the ESC
    Printing(rig.context, buffer);
    EXPECT_EQ(buffer, Bytes({32, 1}));

    EXPECT_EQ(rig.peer.raises(), 0);
    EXPECT_EQ(rig.peer.readsWithData(), 0);
    EXPECT_FALSE(rig.peer.dtr());
    EXPECT_EQ(yields, 0);
    const QImage image = rig.printoutImage();
    ASSERT_EQ(image.height(), 16);
    EXPECT_TRUE(IsDot(image, 0, 0));     // the first line on top
    EXPECT_TRUE(IsDot(image, 255, 15));  // the second below it
}

TEST(Printing, CollectsTheLineFromTheLinkAndLeavesWhatFollowsIt)
{
    for (auto pacing : {SimulatedPeer::Pacing::Instant, SimulatedPeer::Pacing::OneByteAtATime}) {
        PrintoutRig rig(pacing);
        FakeTime time(rig, 5'000'000);
        QByteArray buffer = WireLine(Line({{7, 1}})).left(3);  // the rest is still on the wire
        rig.peer.send(WireLine(Line({{7, 1}})).mid(3) + Bytes({27, 0x31}));

        Printing(rig.context, buffer);

        EXPECT_FALSE(rig.peer.dtr());
        const QImage image = rig.printoutImage();
        ASSERT_EQ(image.height(), 8);
        EXPECT_TRUE(IsDot(image, 7, 7));
        // What came after the line is either in the buffer for the dispatcher or still
        // with the emulated machine, depending on how fast it came.
        EXPECT_EQ(buffer, Bytes({27, 0x31}).left(buffer.size()));
        EXPECT_EQ(buffer.size() + rig.peer.unread() + rig.peer.unsent(), 2);
        if (pacing == SimulatedPeer::Pacing::Instant) {
            EXPECT_EQ(buffer, Bytes({27, 0x31}));
        }
    }
}

TEST(Printing, AHeaderThatDiffersInAnyByteDropsExactlyFiveBytes)
{
    const QByteArray header = WireLine({});
    for (int at = 0; at < 5; ++at) {
        PrintoutRig rig;
        QByteArray wrong = header;
        wrong[at] = static_cast<char>(wrong[at] + 1);  // ESC "2" in place of ESC "1", ...
        QByteArray buffer = wrong + Line({{0, 255}}).left(10);

        Printing(rig.context, buffer);

        EXPECT_EQ(buffer, Line({{0, 255}}).left(10)) << at;
        EXPECT_FALSE(rig.printoutExists()) << at;
        EXPECT_EQ(rig.printoutLoads, 0);
        EXPECT_TRUE(rig.messages.shown.empty());
    }
}

TEST(Printing, ALinkThatFallsSilentEndsTheLineWithNothingPrinted)
{
    const struct {
        const char* what;
        QByteArray sent;
    } cases[] = {
        {"nothing", {}},
        {"fewer than 5 bytes", WireLine({}).left(4)},
        {"a header and part of the columns", WireLine(Line()).left(5 + 255)},
    };
    for (const auto& c : cases) {
        PrintoutRig rig;
        const QByteArray before = BlankPrintout(1);
        rig.writePrintout(before);
        FakeTime time(rig, 7'000'000);
        rig.peer.send(c.sent);
        QByteArray buffer;

        Printing(rig.context, buffer);

        EXPECT_TRUE(buffer.isEmpty()) << c.what;
        EXPECT_EQ(rig.printoutBytes(), before) << c.what;
        EXPECT_EQ(rig.printoutLoads, 0) << c.what;
        EXPECT_TRUE(rig.messages.shown.empty()) << c.what;
        EXPECT_FALSE(rig.peer.dtr()) << c.what;
        EXPECT_EQ(rig.peer.unsent(), 0) << c.what;
    }
}

TEST(Printing, ColumnsTricklingInWithGapsUnderASecondStillMakeALine)
{
    PrintoutRig rig;
    FakeTime time(rig, 9'000'000);
    int yields = 0;
    rig.context.yield = [&] { ++yields; };
    const QByteArray wire = WireLine(Line({{0, 128}, {255, 1}}));
    for (int at = 0; at < wire.size(); at += 20) {
        rig.peer.pause(900);
        rig.peer.send(wire.mid(at, 20));
    }
    QByteArray buffer;

    Printing(rig.context, buffer);

    EXPECT_GT(time.ms - 9'000'000, 10'000);  // far longer than the idle span in all
    EXPECT_EQ(yields, 0);                    // the windows wait until the line is in
    EXPECT_TRUE(buffer.isEmpty());
    const QImage image = rig.printoutImage();
    ASSERT_EQ(image.height(), 8);
    EXPECT_TRUE(IsDot(image, 0, 0));
    EXPECT_TRUE(IsDot(image, 255, 7));
}

TEST(Printing, GivesUpAtTheFirstReadingTwoWholeSecondsPastTheLastActivity)
{
    // The idle clock reads whole seconds: what counts is which seconds the last activity
    // and the reading fall in, not how much time lies between them.
    const struct {
        qint64 startMs;  // within its second
        int gapMs;       // before the columns come
        bool printed;
    } cases[] = {
        {0, 1900, true},     // readings one second past all along
        {850, 1300, false},  // a reading two seconds past after 1.15 s
        {850, 1100, true},
        {0, 2100, false},
    };
    for (const auto& c : cases) {
        PrintoutRig rig;
        FakeTime time(rig, 20'000'000 + c.startMs);
        rig.peer.send(WireLine({}));
        rig.peer.pause(c.gapMs);
        rig.peer.send(Line({{0, 1}}));
        QByteArray buffer;

        Printing(rig.context, buffer);

        EXPECT_EQ(rig.printoutExists(), c.printed) << c.startMs << " + " << c.gapMs;
        EXPECT_TRUE(buffer.isEmpty());
        EXPECT_EQ(rig.peer.unsent(), c.printed ? 0 : 256);
    }
}

TEST(Printing, TakesALineFromARealSerialDevice)
{
    Pty pty;
    ASSERT_TRUE(pty.ok());
    port::QtSerialPort port(pty.deviceName());
    ASSERT_TRUE(port.open());
    PrintoutRig rig;
    request::Context context = ContextOnPort(rig, port);
    const QByteArray wire = WireLine(Line({{0, 128}, {128, 3}}));
    ASSERT_TRUE(pty.write(wire.left(100)));
    QByteArray buffer;
    ASSERT_TRUE(pty.write(wire.mid(100)));

    Printing(context, buffer);

    EXPECT_TRUE(buffer.isEmpty());
    const QImage image = rig.printoutImage();
    ASSERT_EQ(image.height(), 8);
    EXPECT_TRUE(IsDot(image, 0, 0));
    EXPECT_TRUE(IsDot(image, 128, 6));
    EXPECT_TRUE(IsDot(image, 128, 7));
    EXPECT_TRUE(rig.messages.shown.empty());
}
