// A save stopped by Reset after every byte the emulated machine may have sent so far, from
// the command byte to the last byte of the program: a program the user had under that name
// is byte for byte as it was, whatever its letter case; without one, the file holds
// exactly what arrived. Only a complete save replaces the old program.
#include "app/command_table.h"
#include "request/dispatcher.h"
#include "request/protocol.h"
#include "support/small_file_system.h"
#include "support/transfer_rig.h"
#include "zx81/charset.h"

#include <gtest/gtest.h>

namespace {

using Files = QMap<QString, QByteArray>;

const QByteArray kOldProgram("the program the user had");

// The files left after the emulated machine sent the first `sent` bytes of stream and then
// nothing more, and Reset was pressed once the save had taken them all and was waiting for
// more.
Files SaveResetAfter(const QByteArray& stream, qsizetype sent, const QString& format,
                     const Files& before, const QString& answer = {})
{
    TransferRig t;
    t.rig.options.format = format;
    for (auto it = before.begin(); it != before.end(); ++it)
        WriteFile(t.dir() + it.key(), it.value());
    if (!answer.isEmpty()) t.rig.dialogs.answer(t.dir() + answer);
    request::Dispatcher dispatcher(t.context, app::CommandTable());
    t.peer.setEventHandler([&](port::PortEvent event) { dispatcher.OnComm(event); });
    t.onYield = [&] {
        if (t.peer.unsent() == 0 && t.peer.unread() == 0 && t.waitingPass) dispatcher.Reset();
    };

    t.peer.setDtr(true);
    t.peer.send(stream.left(sent));
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return t.peer.unsent() == 0 && t.peer.unread() == 0 &&
               t.state.LinkState == request::kLinkIdle;
    }));
    EXPECT_FALSE(t.stalled);
    EXPECT_TRUE(t.rig.messages.shown.empty());
    return FilesUnder(t.dir());
}

// The old program, none, or one whose name differs from the saved one in letter case.
struct OldFile {
    const char* what;
    QString name;  // empty: none
};

TEST(SaveReset, ZX81SaveResetAtEveryByteKeepsTheOldProgram)
{
    const QByteArray name = zx81::EncodeZX81Name("PONG");
    const QByteArray image = Zx81Image(16393 + 40);
    const QByteArray stream = QByteArray(1, 32) + name + image;
    for (const QString format : {"P81", "P"}) {
        const QString target = "PONG." + format;
        const QByteArray complete = (format == "P81" ? name : QByteArray()) + image;
        for (const OldFile& old : {OldFile{"no old file", ""}, OldFile{"old file", target},
                                   OldFile{"old file in lower case", target.toLower()}}) {
            const Files before = old.name.isEmpty() ? Files() : Files{{old.name, kOldProgram}};
            for (qsizetype sent = 1; sent <= stream.size(); ++sent) {
                SCOPED_TRACE(testing::Message() << format.toStdString() << ", " << old.what
                                                << ", reset after " << sent << " bytes");
                Files expected = before;
                if (sent == stream.size()) {
                    expected = {{old.name.isEmpty() ? target : old.name, complete}};
                } else if (old.name.isEmpty() && sent >= 1 + name.size()) {
                    // Nothing is made before the name is complete; then what arrived stays.
                    expected = {{target, complete.left(sent - 1 - name.size() +
                                                       (format == "P81" ? name.size() : 0))}};
                }
                ASSERT_EQ(SaveResetAfter(stream, sent, format, before), expected);
            }
        }
    }
}

TEST(SaveReset, ZX80SaveResetAtEveryByteKeepsTheOldProgram)
{
    const QByteArray image = Zx80Image(16384 + 30);
    const QByteArray stream = QByteArray(1, static_cast<char>(160)) + image;
    for (const OldFile& old : {OldFile{"no old file", ""}, OldFile{"old file", "ROM.P80"},
                               OldFile{"old file in lower case", "rom.p80"}}) {
        const Files before = old.name.isEmpty() ? Files() : Files{{old.name, kOldProgram}};
        for (qsizetype sent = 1; sent <= stream.size(); ++sent) {
            SCOPED_TRACE(testing::Message() << old.what << ", reset after " << sent << " bytes");
            Files expected = before;
            if (sent == stream.size())
                expected = {{old.name.isEmpty() ? "ROM.P80" : old.name, image}};
            else if (old.name.isEmpty())
                expected = {{"ROM.P80", image.left(sent - 1)}};
            ASSERT_EQ(SaveResetAfter(stream, sent, "P81", before, "ROM.P80"), expected);
        }
    }
}

}  // namespace
