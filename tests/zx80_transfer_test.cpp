#include "request/display.h"
#include "request/protocol.h"
#include "support/transfer_rig.h"
#include "transfer/transfers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using request::Detail;
using request::FileDialogRequest;

namespace {

using Names = std::vector<std::string>;

QString Dump(const QByteArray& image, int lines)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += request::DumpLineText(16384 + i, static_cast<quint8>(image[i]));
    return text;
}

// The state after ChooseZX80File picked name.extension in the rig's directory.
void Chosen(TransferRig& t, const QString& extension, unsigned char command)
{
    t.startRequest(command);
    t.state.ZX80Format = extension;
}

QByteArray Receive(TransferRig& t, const QString& name, const QByteArray& sent,
                   QByteArray buffer = {})
{
    t.peer.send(sent);
    transfer::ReceiveZX80Program(t.context, name, buffer);
    return buffer;
}

void ExpectFailure(const TransferRig& t, const QString& text, const char* what)
{
    EXPECT_FALSE(t.stalled) << what;
    ASSERT_EQ(t.rig.messages.shown.size(), 1u) << what;
    EXPECT_EQ(t.rig.messages.shown[0].title, "Error") << what;
    EXPECT_EQ(t.rig.messages.shown[0].text, text) << what;
}

}  // namespace

TEST(ZX80Chooser, AsksWithTheModesDialogAndTakesThePickedFile)
{
    const struct {
        bool loadMode;
        FileDialogRequest::Mode mode;
        const char* title;
        bool mustExist;
    } cases[] = {
        {true, FileDialogRequest::Mode::Open, "Send ZX80 Program", true},
        {false, FileDialogRequest::Mode::Save, "Receive ZX80 Program", false},
    };
    for (const auto& c : cases) {
        TransferRig t;
        t.startRequest(c.loadMode ? request::kZX80LoadCommand : request::kZX80SaveCommand);
        t.state.ZX80Format = "O";
        t.rig.dialogs.answer(t.dir() + "Games/game.v2.p80");

        EXPECT_EQ(transfer::ChooseZX80File(t.context, c.loadMode), "GAME.V2") << c.title;

        ASSERT_EQ(t.rig.dialogs.requests.size(), 1u);
        const FileDialogRequest& request = t.rig.dialogs.requests[0];
        EXPECT_EQ(request.mode, c.mode) << c.title;
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.nameFilters, QStringList{"ZX80 Programs (*.P80 *.p80 *.O *.o *.80)"})
            << c.title;
        EXPECT_EQ(request.defaultSuffix, "O") << c.title;
        EXPECT_EQ(request.startDirectory, t.dir()) << c.title;
        EXPECT_EQ(request.mustExist, c.mustExist) << c.title;
        EXPECT_EQ(t.state.TransferPath, t.dir() + "Games/") << c.title;
        EXPECT_EQ(t.state.ZX80Format, "P80") << c.title;
        EXPECT_EQ(t.rig.settings.DefaultPath, t.dir() + "Games/") << c.title;
        EXPECT_EQ(t.rig.options.directories, QStringList{t.dir() + "Games/"}) << c.title;
    }
}

TEST(ZX80Chooser, GivesAnEmptyNameForACancelOrANameWithoutExtension)
{
    for (const QString& answer : {QString(), QStringLiteral("/tmp/notes.d/README")}) {
        for (bool loadMode : {true, false}) {
            TransferRig t;
            t.startRequest(request::kZX80LoadCommand);
            t.rig.dialogs.answer(answer);

            EXPECT_EQ(transfer::ChooseZX80File(t.context, loadMode), "") << answer.toStdString();

            EXPECT_EQ(t.rig.settings.DefaultPath, t.dir());
            EXPECT_EQ(t.state.TransferPath, t.dir());
            EXPECT_EQ(t.state.ZX80Format, "P80");
            EXPECT_TRUE(t.rig.options.directories.isEmpty());
            EXPECT_TRUE(t.rig.messages.shown.empty());
        }
    }
}

TEST(ZX80Receive, WritesExactlyTheImageUnderEachExtension)
{
    const QByteArray image = Zx80Image(16400);  // 16 bytes
    for (const char* extension : {"P80", "O", "80"}) {
        SCOPED_TRACE(extension);
        TransferRig t;
        Chosen(t, extension, request::kZX80SaveCommand);

        // Bytes behind the program's last byte are dropped.
        const QByteArray buffer = Receive(t, "GAME", image + QByteArray::fromHex("a00102"));

        EXPECT_FALSE(t.stalled);
        EXPECT_TRUE(t.rig.messages.shown.empty());
        EXPECT_TRUE(buffer.isEmpty());
        const QString file = QStringLiteral("GAME.") + extension;
        EXPECT_EQ(t.entries(), Names{file.toStdString()});
        EXPECT_EQ(ReadFile(t.dir() + file), image);
        EXPECT_TRUE(t.peer.written().isEmpty());

        EXPECT_EQ(t.display.detail(Detail::Filename), file);
        EXPECT_EQ(t.display.detail(Detail::Filepath), t.dir());
        EXPECT_EQ(t.display.detail(Detail::StartAddr), "16384");
        EXPECT_EQ(t.display.detail(Detail::FileLength), "-");
        EXPECT_EQ(t.display.detail(Detail::ProgramLength), "16");
        EXPECT_EQ(t.display.detail(Detail::EndAddr), "16399");
        EXPECT_EQ(t.display.programInfo(), Dump(image, 16));
        EXPECT_EQ(t.display.progressMax(), 17);
        EXPECT_EQ(t.display.progressValue(), 16);
        EXPECT_EQ(t.state.EndAddress, 16400);
    }
}

TEST(ZX80Receive, OneByteAPassAndOnlyTheSystemVariablesDumped)
{
    const QByteArray image = Zx80Image(16384 + 500);
    for (auto pacing : {SimulatedPeer::Pacing::OneByteAtATime, SimulatedPeer::Pacing::Instant}) {
        TransferRig t(pacing);
        Chosen(t, "O", request::kZX80SaveCommand);

        Receive(t, "GAME", image.mid(5), image.left(5));

        EXPECT_TRUE(t.rig.messages.shown.empty());
        EXPECT_EQ(ReadFile(t.dir() + "GAME.O"), image);
        EXPECT_EQ(t.display.programInfo(), Dump(image, 39));
        for (size_t i = 1; i < t.progressAtYield.size(); ++i)
            ASSERT_LE(t.progressAtYield[i] - t.progressAtYield[i - 1], 1);
    }
}

TEST(ZX80Receive, NameWithADotIsWrittenWithoutExtensionAndOldFilesAreReplaced)
{
    TransferRig t;
    WriteFile(t.dir() + "game.v2", "an older program");
    Chosen(t, "P80", request::kZX80SaveCommand);
    const QByteArray image = Zx80Image(16450);

    Receive(t, "GAME.V2", image);

    EXPECT_TRUE(t.rig.messages.shown.empty());
    EXPECT_EQ(t.entries(), Names{"game.v2"});
    EXPECT_EQ(ReadFile(t.dir() + "game.v2"), image);
    // The box names the file really written.
    EXPECT_EQ(t.display.detail(Detail::Filename), "game.v2");
}

TEST(ZX80Receive, ResetAndFailuresKeepAnOlderProgramOrLeaveWhatArrived)
{
    const QByteArray old = "an older program";
    enum class Stop { Reset, Unreachable };
    const struct {
        const char* what;
        Stop stop;
        bool oldFile;
    } cases[] = {
        {"Reset, no old file", Stop::Reset, false},
        {"Reset, old file", Stop::Reset, true},
        {"E_LINE below 16396, no old file", Stop::Unreachable, false},
        {"E_LINE below 16396, old file", Stop::Unreachable, true},
    };
    for (const auto& c : cases) {
        TransferRig t;
        if (c.oldFile) WriteFile(t.dir() + "GAME.P80", old);
        Chosen(t, "P80", request::kZX80SaveCommand);
        const QByteArray image = c.stop == Stop::Reset ? Zx80Image(16600) : Zx80Image(16395, 30);
        const int received = c.stop == Stop::Reset ? 44 : 12;
        t.onYield = [&] {
            if (c.stop == Stop::Reset && t.display.progressValue() == received)
                t.state.AbortFlag = true;
        };

        const QByteArray buffer = Receive(t, "GAME", image);

        EXPECT_FALSE(t.stalled) << c.what;
        EXPECT_TRUE(buffer.isEmpty()) << c.what;
        if (c.stop == Stop::Reset)
            EXPECT_TRUE(t.rig.messages.shown.empty()) << c.what;
        else
            ExpectFailure(t, "Invalid Filename", c.what);
        EXPECT_EQ(t.entries(), Names{"GAME.P80"}) << c.what;
        EXPECT_EQ(ReadFile(t.dir() + "GAME.P80"), c.oldFile ? old : image.left(received)) << c.what;
    }
}

TEST(ZX80Receive, DirectoryThatTakesNoFileEndsWithInvalidFilename)
{
    QTemporaryDir root;
    const QString locked = root.path() + "/locked";
    ASSERT_TRUE(QDir().mkdir(locked));
    ReadOnlyDirectory readOnly(locked);
    const struct {
        const char* what;
        QString directory;
    } cases[] = {
        {"a missing directory", root.path() + "/missing/"},
        {"a read-only directory", locked + "/"},
    };
    for (const auto& c : cases) {
        if (c.directory == locked + "/" && !readOnly.active()) break;
        TransferRig t;
        Chosen(t, "P80", request::kZX80SaveCommand);
        t.state.TransferPath = c.directory;

        const QByteArray buffer = Receive(t, "GAME", Zx80Image(16500), QByteArray("\x01", 1));

        ExpectFailure(t, "Invalid Filename", c.what);
        EXPECT_TRUE(buffer.isEmpty()) << c.what;
    }
    EXPECT_TRUE(QDir(locked).isEmpty());
    if (!readOnly.active()) GTEST_SKIP() << "this file system lets the process write anywhere";
}

TEST(ZX80Send, SendsTheImageOfEachExtensionWithoutSurplus)
{
    const QByteArray file = Zx80Image(16464, 100);  // 80 image bytes and 20 surplus
    for (const char* extension : {"P80", "O", "80"}) {
        SCOPED_TRACE(extension);
        TransferRig t;
        WriteFile(t.dir() + "game." + QString(extension).toLower(), file);
        Chosen(t, extension, request::kZX80LoadCommand);
        QString name = "GAME";

        transfer::SendZX80Program(t.context, name);

        EXPECT_TRUE(t.rig.messages.shown.empty());
        EXPECT_TRUE(name.isEmpty());
        EXPECT_EQ(t.peer.written(), file.left(80));
        EXPECT_EQ(t.display.detail(Detail::Filename), QStringLiteral("GAME.") + extension);
        EXPECT_EQ(t.display.detail(Detail::Filepath), t.dir());
        EXPECT_EQ(t.display.detail(Detail::FileLength), " 100");
        EXPECT_EQ(t.display.detail(Detail::ProgramLength), " 80");
        EXPECT_EQ(t.display.detail(Detail::StartAddr), " 16384");
        EXPECT_EQ(t.display.detail(Detail::EndAddr), " 16463");
        EXPECT_EQ(t.display.programInfo(), Dump(file, 39));
        EXPECT_EQ(t.display.status(), "Sending...");
        EXPECT_EQ(t.display.progressMax(), 80);
        EXPECT_EQ(t.display.progressValue(), 80);
        for (size_t i = 1; i < t.writtenAtYield.size(); ++i)
            ASSERT_LE(t.writtenAtYield[i] - t.writtenAtYield[i - 1], 1);
    }
}

TEST(ZX80Send, FileOutsideTheLimitsEndsWithInvalidFileBeforeAnyByte)
{
    constexpr qsizetype kRefused = -1;
    const struct {
        const char* what;
        QByteArray bytes;  // empty: a file whose reads fail
        qsizetype sent;    // bytes sent, or kRefused
    } cases[] = {
        {"a file that cannot be read", {}, kRefused},
        {"20 bytes", Zx80Image(16600, 20), kRefused},
        {"E_LINE 16384", Zx80Image(16384, 100), kRefused},
        // The ZX80's LOAD would never learn where to stop: E_LINE ends inside itself.
        {"E_LINE 16385", Zx80Image(16385, 100), kRefused},
        {"E_LINE 16395", Zx80Image(16395, 100), kRefused},
        {"E_LINE 32769", Zx80Image(32769, 100), kRefused},
        {"32768 bytes", Zx80Image(16600, 32768), kRefused},
        // The ZX80 would wait for ever for the bytes up to E_LINE.
        {"a file one byte shorter than its E_LINE", Zx80Image(16600, 215), kRefused},
        {"39 bytes", Zx80Image(16423, 39), 39},
        {"E_LINE 16396", Zx80Image(16396, 100), 12},
        {"a file as long as its E_LINE", Zx80Image(16600, 216), 216},
        {"E_LINE 32768", Zx80Image(32768, 32767), 16384},
    };
    for (const auto& c : cases) {
        TransferRig t(SimulatedPeer::Pacing::Instant);
        if (c.bytes.isEmpty())
            PlaceUnreadableFile(t.dir() + "GAME.O");
        else
            WriteFile(t.dir() + "GAME.O", c.bytes);
        Chosen(t, "O", request::kZX80LoadCommand);
        QString name = "GAME";

        transfer::SendZX80Program(t.context, name);

        EXPECT_TRUE(name.isEmpty()) << c.what;
        if (c.sent == kRefused) {
            ExpectFailure(t, "Invalid File", c.what);
            EXPECT_TRUE(t.peer.written().isEmpty()) << c.what;
            EXPECT_TRUE(t.display.programInfo().isEmpty()) << c.what;
        } else {
            EXPECT_TRUE(t.rig.messages.shown.empty()) << c.what;
            EXPECT_EQ(t.peer.written(), c.bytes.left(c.sent)) << c.what;
        }
    }
}

TEST(ZX80Send, ResetStopsAfterTheCurrentByte)
{
    TransferRig t;
    const QByteArray file = Zx80Image(16384 + 300);
    WriteFile(t.dir() + "GAME.P80", file);
    Chosen(t, "P80", request::kZX80LoadCommand);
    t.onYield = [&] {
        if (t.peer.written().size() == 42) t.state.AbortFlag = true;
    };
    QString name = "GAME";

    transfer::SendZX80Program(t.context, name);

    EXPECT_TRUE(t.rig.messages.shown.empty());
    EXPECT_EQ(t.peer.written(), file.left(42));
    EXPECT_TRUE(name.isEmpty());
}

// Upper-casing is not undone by a lookup that ignores case: "grüße" becomes "GRÜSSE". The
// picked file is the one read; a save writes the name as the user typed it, extension and
// all, or replaces an older file of that name in another letter case under its own name.
// The File Name box of a save shows the file really written.
TEST(ZX80Transfer, PickedFileIsWrittenAsTypedAndReadByItsOwnName)
{
    const QByteArray image = Zx80Image(16384 + 100);
    const struct {
        const char* what;
        bool loadMode;
        const char* existing;  // a file already there, or nullptr
        const char* picked;
        const char* name;  // what the chooser gives
        const char* shown;
        Names entries;
    } cases[] = {
        {"a send", true, "grüße.o", "grüße.o", "GRÜSSE", "GRÜSSE.O", {"grüße.o"}},
        {"a save in lower case", false, nullptr, "game.o", "GAME", "game.o", {"game.o"}},
        {"a save in mixed case", false, nullptr, "Game.P80", "GAME", "Game.P80", {"Game.P80"}},
        {"a save into a new file", false, nullptr, "grüße.o", "GRÜSSE", "grüße.o", {"grüße.o"}},
        {"a save over an older file",
         false,
         "grüße.o",
         "grüße.o",
         "GRÜSSE",
         "grüße.o",
         {"grüße.o"}},
        {"a save over an older file in another case",
         false,
         "GAME.O",
         "game.o",
         "GAME",
         "GAME.O",
         {"GAME.O"}},
        {"a save under a name with a dot",
         false,
         nullptr,
         "grüße.v2.o",
         "GRÜSSE.V2",
         "grüße.v2.o",
         {"grüße.v2.o"}},
    };
    for (const auto& c : cases) {
        TransferRig t;
        if (c.existing) WriteFile(t.dir() + c.existing, c.loadMode ? image : "an older program");
        t.startRequest(c.loadMode ? request::kZX80LoadCommand : request::kZX80SaveCommand);
        t.rig.dialogs.answer(t.dir() + c.picked);

        QString name = transfer::ChooseZX80File(t.context, c.loadMode);
        EXPECT_EQ(name, c.name) << c.what;
        if (c.loadMode)
            transfer::SendZX80Program(t.context, name);
        else
            Receive(t, name, image);

        EXPECT_TRUE(t.rig.messages.shown.empty()) << c.what;
        EXPECT_EQ(t.display.detail(Detail::Filename), c.shown) << c.what;
        EXPECT_EQ(t.entries(), c.entries) << c.what;
        if (c.loadMode)
            EXPECT_EQ(t.peer.written(), image) << c.what;
        else
            EXPECT_EQ(ReadFile(t.dir() + QString::fromStdString(c.entries[0])), image) << c.what;
    }
}
