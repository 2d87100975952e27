#include "request/display.h"
#include "request/protocol.h"
#include "support/small_file_system.h"
#include "support/transfer_rig.h"
#include "transfer/transfers.h"
#include "zx81/charset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using request::Detail;

namespace {

using Names = std::vector<std::string>;

// The cassette name PONG as the emulated ZX81 sends it.
QByteArray Pong()
{
    return zx81::EncodeZX81Name("PONG");
}

// What the program info box shows after a save: the name, then the system variables.
QString SaveDump(const QByteArray& name, const QByteArray& image)
{
    QString text = request::NameDumpText(name);
    for (int i = 0; i < std::min<qsizetype>(image.size(), 116); ++i)
        text += request::DumpLineText(16393 + i, static_cast<quint8>(image[i]));
    return text;
}

// The emulated ZX81 sends sent after the save command; buffer is what the dispatcher
// still held behind the command byte.
QByteArray Save(TransferRig& t, const QByteArray& sent, QByteArray buffer = {})
{
    t.startRequest(request::kSaveCommand);
    t.peer.send(sent);
    transfer::ReceiveZX81Program(t.context, buffer);
    return buffer;
}

void ExpectFailed(const TransferRig& t, const QByteArray& buffer, const char* what)
{
    EXPECT_FALSE(t.stalled) << what;
    EXPECT_TRUE(buffer.isEmpty()) << what;
    ASSERT_EQ(t.rig.messages.shown.size(), 1u) << what;
    EXPECT_EQ(t.rig.messages.shown[0].title, "Error") << what;
    EXPECT_EQ(t.rig.messages.shown[0].text, "Invalid Filename") << what;
}

}  // namespace

TEST(ZX81Save, WritesTheProgramByteForByteInEitherFormat)
{
    const QByteArray image = Zx81Image(16393 + 600);
    for (const char* format : {"P81", "P"}) {
        SCOPED_TRACE(format);
        TransferRig t;
        t.rig.options.format = format;

        const QByteArray buffer = Save(t, Pong() + image);

        EXPECT_FALSE(t.stalled);
        EXPECT_TRUE(t.rig.messages.shown.empty());
        EXPECT_TRUE(buffer.isEmpty());
        const QString file = QStringLiteral("PONG.") + format;
        EXPECT_EQ(t.entries(), Names{file.toStdString()});
        EXPECT_EQ(ReadFile(t.dir() + file), QString(format) == "P81" ? Pong() + image : image);
        EXPECT_TRUE(t.peer.written().isEmpty());

        EXPECT_EQ(t.display.detail(Detail::Filename), "PONG");
        EXPECT_EQ(t.display.detail(Detail::Filepath), t.dir());
        EXPECT_EQ(t.display.detail(Detail::StartAddr), "16393");
        EXPECT_EQ(t.display.detail(Detail::FileLength), "-");
        EXPECT_EQ(t.display.detail(Detail::ProgramLength), "600");
        EXPECT_EQ(t.display.detail(Detail::EndAddr), "16992");
        EXPECT_EQ(t.display.programInfo(), SaveDump(Pong(), image));
        EXPECT_EQ(t.display.progressMax(), 601);
        EXPECT_EQ(t.display.progressValue(), 600);
        EXPECT_TRUE(t.state.NameComplete);
        EXPECT_EQ(t.state.EndAddress, 16993);
        EXPECT_EQ(t.state.CurrentAddress, 16993);
        // Each number named, as the boxes name theirs.
        EXPECT_EQ(t.display.outcome(),
                  QStringLiteral("Saved %1 in %2: 600-byte program, file %3 bytes")
                      .arg(file, t.dir())
                      .arg(QString(format) == "P81" ? 604 : 600));
    }
}

TEST(ZX81Save, HandlesOneByteAPassWhateverTheChunksTheLinkDelivers)
{
    const QByteArray image = Zx81Image(16393 + 200);
    const QByteArray trailing = QByteArray::fromHex("0102a0");
    const struct {
        const char* what;
        SimulatedPeer::Pacing pacing;
        int bytesAlreadyHeld;  // of the name and image, in the dispatcher's buffer on entry
    } cases[] = {
        {"one byte per raise", SimulatedPeer::Pacing::OneByteAtATime, 0},
        {"everything in one chunk", SimulatedPeer::Pacing::Instant, 0},
        {"name and first bytes held on entry", SimulatedPeer::Pacing::OneByteAtATime, 9},
        {"part of the name held on entry", SimulatedPeer::Pacing::OneByteAtATime, 2},
    };
    for (const auto& c : cases) {
        TransferRig t(c.pacing);
        const QByteArray all = Pong() + image + trailing;

        const QByteArray buffer =
            Save(t, all.mid(c.bytesAlreadyHeld), all.left(c.bytesAlreadyHeld));

        EXPECT_FALSE(t.stalled) << c.what;
        EXPECT_TRUE(t.rig.messages.shown.empty()) << c.what;
        EXPECT_TRUE(buffer.isEmpty()) << c.what;
        EXPECT_EQ(ReadFile(t.dir() + "PONG.P81"), Pong() + image) << c.what;
        EXPECT_EQ(t.display.programInfo(), SaveDump(Pong(), image)) << c.what;
        // At most one program byte between two yields.
        for (size_t i = 1; i < t.progressAtYield.size(); ++i)
            ASSERT_LE(t.progressAtYield[i] - t.progressAtYield[i - 1], 1) << c.what;
    }
}

TEST(ZX81Save, ShortProgramDumpsOnlyTheBytesItHas)
{
    TransferRig t;
    t.rig.options.format = "P";
    const QByteArray image = Zx81Image(16406);  // E_LINE right after itself: 13 bytes

    const QByteArray buffer = Save(t, Pong() + image);

    EXPECT_TRUE(t.rig.messages.shown.empty());
    EXPECT_EQ(ReadFile(t.dir() + "PONG.P"), image);
    EXPECT_EQ(t.display.programInfo(), SaveDump(Pong(), image));
    EXPECT_EQ(t.display.detail(Detail::ProgramLength), "13");
    EXPECT_EQ(t.display.progressValue(), 13);
    EXPECT_EQ(t.display.progressMax(), 14);
}

TEST(ZX81Save, ReplacesAnOldFileOfTheNameWhateverItsSpelling)
{
    TransferRig t;
    WriteFile(t.dir() + "pong.p81", "an older program");
    const QByteArray image = Zx81Image(16393 + 300);

    Save(t, Pong() + image);

    EXPECT_TRUE(t.rig.messages.shown.empty());
    EXPECT_EQ(t.entries(), Names{"pong.p81"});
    EXPECT_EQ(ReadFile(t.dir() + "pong.p81"), Pong() + image);
}

TEST(ZX81Save, PcFilePathNameWritesIntoItsDirectoryAndStoresTheWholeName)
{
    TransferRig t;
    t.rig.settings.PcPathMode = 1;
    ASSERT_TRUE(QDir(t.dir()).mkdir("games"));
    const QByteArray name = zx81::EncodeZX81Name("./GAMES/PONG");
    const QByteArray image = Zx81Image(16393 + 150);

    Save(t, name + image);

    EXPECT_TRUE(t.rig.messages.shown.empty());
    EXPECT_EQ(t.entries("games"), Names{"PONG.P81"});
    EXPECT_EQ(ReadFile(t.dir() + "games/PONG.P81"), name + image);
    EXPECT_EQ(name.size(), 12);
    EXPECT_EQ(t.state.TransferPath, t.dir() + "./GAMES/");
    EXPECT_EQ(t.display.detail(Detail::Filepath), t.dir() + "./GAMES/");
    // The line names the folder the file really went into.
    EXPECT_EQ(t.display.outcome(),
              "Saved PONG.P81 in " + t.dir() + "games/: 150-byte program, file 162 bytes");
}

// A cassette name with nothing to show (codes without a character, a flagged space) would
// make a hidden file, ".P81" or " .P81": it is saved as a name without a base name is.
TEST(ZX81Save, ANameThatDecodesToNothingSavesAsZX81)
{
    const QByteArray image = Zx81Image(16393 + 50);
    for (const QByteArray& name : {Bytes({128}), Bytes({0, 128}), Bytes({67, 67 + 128})}) {
        for (qint16 mode : {0, 1}) {
            SCOPED_TRACE(name.toHex().toStdString() + " in mode " + std::to_string(mode));
            TransferRig t;
            t.rig.settings.PcPathMode = mode;

            Save(t, name + image);

            EXPECT_TRUE(t.rig.messages.shown.empty());
            EXPECT_EQ(t.entries(), Names{"ZX81.P81"});
            EXPECT_EQ(ReadFile(t.dir() + "ZX81.P81"), name + image);
            EXPECT_EQ(t.display.detail(Detail::Filename), "ZX81");
        }
    }
}

// Reset at any point keeps an older program of that name exactly as it was; without one,
// what arrived so far stays under the name.
TEST(ZX81Save, ResetKeepsAnOlderProgramOrLeavesWhatArrived)
{
    const QByteArray image = Zx81Image(16393 + 400);
    const QByteArray old = "an older program";
    enum class Phase { NameIncomplete, NoProgramByteYet, MidProgram };
    constexpr int kMid = 57;  // program bytes received when Reset is pressed mid-program
    const struct {
        const char* what;
        Phase phase;
        bool oldFile;
    } cases[] = {
        {"name incomplete, no old file", Phase::NameIncomplete, false},
        {"name incomplete, old file", Phase::NameIncomplete, true},
        {"no program byte yet, no old file", Phase::NoProgramByteYet, false},
        {"no program byte yet, old file", Phase::NoProgramByteYet, true},
        {"mid-program, no old file", Phase::MidProgram, false},
        {"mid-program, old file", Phase::MidProgram, true},
    };
    for (const auto& c : cases) {
        TransferRig t;
        if (c.oldFile) WriteFile(t.dir() + "PONG.P81", old);
        QByteArray sent;
        switch (c.phase) {
        case Phase::NameIncomplete:
            sent = Pong().left(3);
            t.onYield = [&t] { t.state.AbortFlag = t.yields == 5; };
            break;
        case Phase::NoProgramByteYet:
            // The emulated ZX81 sends the name and then nothing for a while.
            sent = Pong();
            t.onYield = [&t] { t.state.AbortFlag = t.state.NameComplete && t.yields == 20; };
            break;
        case Phase::MidProgram:
            sent = Pong() + image;
            t.onYield = [&t] {
                t.state.AbortFlag = t.state.NameComplete && t.display.progressValue() == kMid;
            };
            break;
        }

        const QByteArray buffer = Save(t, sent);

        EXPECT_FALSE(t.stalled) << c.what;
        EXPECT_TRUE(buffer.isEmpty()) << c.what;
        EXPECT_TRUE(t.rig.messages.shown.empty()) << c.what;
        if (c.phase == Phase::NameIncomplete) {
            EXPECT_EQ(t.display.outcome(), "Reset: the save was stopped before its whole name came")
                << c.what;
        }
        if (c.oldFile) {
            EXPECT_EQ(t.entries(), Names{"PONG.P81"}) << c.what;
            EXPECT_EQ(ReadFile(t.dir() + "PONG.P81"), old) << c.what;
            if (c.phase != Phase::NameIncomplete) {
                EXPECT_EQ(t.display.outcome(),
                          "Reset: the save of PONG was stopped; PONG.P81 kept as it was")
                    << c.what;
            }
        } else if (c.phase == Phase::NameIncomplete) {
            EXPECT_EQ(t.entries(), Names()) << c.what;
            EXPECT_TRUE(t.display.programInfo().isEmpty()) << c.what;
        } else {
            const int received = c.phase == Phase::MidProgram ? kMid : 0;
            EXPECT_EQ(t.entries(), Names{"PONG.P81"}) << c.what;
            EXPECT_EQ(ReadFile(t.dir() + "PONG.P81"), Pong() + image.left(received)) << c.what;
            EXPECT_EQ(t.display.outcome(),
                      QStringLiteral(
                          "Reset: the save of PONG was stopped; PONG.P81 holds the first %1 bytes")
                          .arg(4 + received))
                << c.what;
        }
    }
}

// The reason under the box says what to mend: the folder that was looked for, absolute,
// or, in the normal mode, the option that makes "/" name a folder.
TEST(ZX81Save, NameThatNamesNoFileThereEndsWithInvalidFilename)
{
    enum class Under { DefaultDirectory, WorkingDirectory, Nothing };
    const struct {
        const char* what;
        qint16 pcPathMode;
        const char* name;
        Under under;         // where the folder in the reason lies
        const char* reason;  // what the reason starts with, after that folder
    } cases[] = {
        {"a directory that does not exist", 1, "./NOSUCH/PONG", Under::DefaultDirectory,
         "NOSUCH/ cannot be written ("},
        {"a directory under the working directory that does not exist", 1, "NOSUCH/PONG",
         Under::WorkingDirectory, "NOSUCH/ cannot be written ("},
        {"a separator in the normal mode", 0, "GAMES/PONG", Under::Nothing,
         "\"/\" in GAMES/PONG names a folder only in PC File Path mode (tick \"PC File Path\" "
         "under View > File Path)"},
    };
    for (const auto& c : cases) {
        TransferRig t;
        ASSERT_TRUE(QDir(t.dir()).mkdir("GAMES"));
        t.rig.settings.PcPathMode = c.pcPathMode;

        const QByteArray buffer = Save(t, zx81::EncodeZX81Name(c.name) + Zx81Image(16500));

        ExpectFailed(t, buffer, c.what);
        EXPECT_EQ(t.entries(), Names{"GAMES"}) << c.what;
        EXPECT_EQ(t.entries("GAMES"), Names()) << c.what;
        EXPECT_TRUE(t.peer.written().isEmpty()) << c.what;
        EXPECT_EQ(t.display.programInfo(), request::NameDumpText(zx81::EncodeZX81Name(c.name)))
            << c.what;
        const QString folder = c.under == Under::DefaultDirectory   ? t.dir()
                               : c.under == Under::WorkingDirectory ? QDir::currentPath() + u'/'
                                                                    : QString();
        const QString& reason = t.rig.messages.shown[0].reason;
        EXPECT_TRUE(reason.startsWith(folder + c.reason)) << c.what << ": " << reason.toStdString();
    }
}

TEST(ZX81Save, ReadOnlyDirectoryEndsWithInvalidFilename)
{
    TransferRig t;
    ASSERT_TRUE(QDir(t.dir()).mkdir("locked"));
    WriteFile(t.dir() + "locked/PONG.P81", "an older program");
    t.rig.settings.DefaultPath = t.dir() + "locked/";
    ReadOnlyDirectory locked(t.dir() + "locked");
    if (!locked.active()) GTEST_SKIP() << "this file system lets the process write anywhere";

    const QByteArray buffer = Save(t, Pong() + Zx81Image(16500));

    ExpectFailed(t, buffer, "read-only directory");
    EXPECT_EQ(t.entries("locked"), Names{"PONG.P81"});
    EXPECT_EQ(ReadFile(t.dir() + "locked/PONG.P81"), "an older program");
}

// An E_LINE the emulated ZX81 has already passed can never be reached: the save fails with
// the byte that shows it, keeping an older program or leaving what arrived.
TEST(ZX81Save, UnreachableElineEndsWithInvalidFilename)
{
    for (int eline : {16405, 16000}) {
        for (bool oldFile : {false, true}) {
            SCOPED_TRACE(testing::Message() << "E_LINE " << eline << (oldFile ? ", old file" : ""));
            TransferRig t;
            if (oldFile) WriteFile(t.dir() + "PONG.P81", "an older program");
            const QByteArray image = Zx81Image(eline, 40);

            const QByteArray buffer = Save(t, Pong() + image);

            ExpectFailed(t, buffer, "E_LINE");
            EXPECT_EQ(t.entries(), Names{"PONG.P81"});
            EXPECT_EQ(ReadFile(t.dir() + "PONG.P81"),
                      oldFile ? QByteArray("an older program") : Pong() + image.left(13));
        }
    }
}

TEST(ZX81Save, RefusedWriteEndsWithInvalidFilename)
{
    const QByteArray image = Zx81Image(16393 + 3000);
    for (bool oldFile : {false, true}) {
        SCOPED_TRACE(oldFile ? "old file" : "no old file");
        TransferRig t;
        const QByteArray old(2000, 'o');
        if (oldFile) WriteFile(t.dir() + "PONG.P81", old);
        QByteArray buffer;
        {
            const FileSizeLimit full(1000);
            buffer = Save(t, Pong() + image);
        }

        ExpectFailed(t, buffer, "refused write");
        EXPECT_EQ(t.entries(), Names{"PONG.P81"});
        EXPECT_EQ(ReadFile(t.dir() + "PONG.P81"), oldFile ? old : (Pong() + image).left(1000));
    }
}

// DTR paces the emulated ZX81: raised through every pass while the PC keeps reading,
// whether it waits for the next byte or works through bytes that came at once (they wait
// in the port's buffer meanwhile), and low once the program is whole and put in place.
TEST(ZX81Save, DtrStaysRaisedWhileThePcKeepsReading)
{
    const struct {
        const char* what;
        SimulatedPeer::Pacing pacing;
        QByteArray sent;
        bool whole;
    } cases[] = {
        {"waiting for the rest of the name", SimulatedPeer::Pacing::OneByteAtATime, Pong().left(2),
         false},
        {"working through a whole program that came at once", SimulatedPeer::Pacing::Instant,
         Pong() + Zx81Image(16393 + 100), true},
    };
    for (const auto& c : cases) {
        TransferRig t(c.pacing);
        std::vector<bool> dtr;
        t.onYield = [&] {
            dtr.push_back(t.peer.dtr());
            if (!c.whole && t.yields == 10) t.state.AbortFlag = true;
        };

        Save(t, c.sent);

        EXPECT_EQ(dtr, std::vector<bool>(dtr.size(), true)) << c.what;
        EXPECT_GE(dtr.size(), 10u) << c.what;
        EXPECT_EQ(t.peer.dtrChanges(), c.whole ? 2 : 1)
            << c.what;  // raised once, lowered at the end
        if (c.whole) {
            EXPECT_FALSE(t.peer.dtr()) << c.what;
            EXPECT_EQ(t.entries(), Names{"PONG.P81"});
        }
    }
}

// The received program is put in place at the end; when that fails the save is a failure
// and the older program stays.
TEST(ZX81Save, ProgramThatCannotBePutInPlaceEndsWithInvalidFilename)
{
    TransferRig t;
    WriteFile(t.dir() + "PONG.P81", "an older program");
    std::optional<ReadOnlyDirectory> locked;
    t.onYield = [&] {
        if (!locked && t.display.progressValue() == 50) locked.emplace(t.root.path());
    };

    const QByteArray buffer = Save(t, Pong() + Zx81Image(16393 + 200));

    ASSERT_TRUE(locked);
    if (!locked->active()) GTEST_SKIP() << "this file system lets the process write anywhere";
    ExpectFailed(t, buffer, "locked directory");
    EXPECT_EQ(ReadFile(t.dir() + "PONG.P81"), "an older program");
}

// The emulated machine names the file, but only inside the transfer directory: a link of
// that name is replaced, in either mode, and what it points to is never written.
TEST(ZX81Save, ALinkOfTheNameIsReplacedAndWhereItPointsIsLeftAlone)
{
    const struct {
        const char* what;
        qint16 pcPathMode;
        const char* name;
        const char* link;      // in the default directory
        const char* pointsTo;  // in another directory
        bool exists;
    } cases[] = {
        {"a link to a program elsewhere", 0, "PONG", "PONG.P81", "PONG.P81", true},
        {"a dangling link", 0, "DANG", "DANG.P81", "DANG.P81", false},
        {"a link in a PC File Path directory", 1, "./GAMES/PONG", "GAMES/PONG.P81", "OTHER.P81",
         true},
    };
    for (const auto& c : cases) {
        TransferRig t;
        QTemporaryDir elsewhere;
        ASSERT_TRUE(QDir(t.dir()).mkdir("GAMES"));
        t.rig.settings.PcPathMode = c.pcPathMode;
        if (c.exists) WriteFile(elsewhere.filePath(c.pointsTo), "someone else's file");
        const QMap<QString, QByteArray> before = FilesUnder(elsewhere.path());
        ASSERT_TRUE(QFile::link(elsewhere.filePath(c.pointsTo), t.dir() + c.link));
        const QByteArray name = zx81::EncodeZX81Name(c.name);
        const QByteArray image = Zx81Image(16393 + 300);

        const QByteArray buffer = Save(t, name + image);

        EXPECT_TRUE(t.rig.messages.shown.empty()) << c.what;
        EXPECT_FALSE(QFileInfo(t.dir() + c.link).isSymLink()) << c.what;
        EXPECT_EQ(ReadFile(t.dir() + c.link), name + image) << c.what;
        EXPECT_EQ(FilesUnder(elsewhere.path()), before) << c.what;
    }
}
