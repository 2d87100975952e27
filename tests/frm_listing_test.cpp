// The Program Listing window alone, and as the program uses it: after a transfer, from the
// File Options window's file list and from View > Program Listing.
#include "viewer/frm_listing.h"
#include "app/frm_main.h"
#include "options/frm_options.h"
#include "request/display.h"
#include "request/protocol.h"
#include "support/basic_program.h"
#include "support/fakes.h"
#include "support/program_fixture.h"
#include "support/qt_print.h"
#include "support/transfer_rig.h"
#include "viewer/listing_font.h"
#include "viewer/transferred_program.h"
#include "zx81/charset.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// 10 PRINT "▘" and an inverse A; 20 GOTO 10.
QByteArray Program()
{
    return basic_program::Zx81Image(
        basic_program::Zx81Line(10, QByteArray("\xF5\x0B\x01\xA6\x0B", 5)) +
        basic_program::Zx81Line(20, QByteArray("\xEC", 1) + basic_program::Zx81Number("\x1D\x1C")));
}

class Listing : public ::testing::Test {
protected:
    QString Put(const QString& name, const QByteArray& bytes)
    {
        WriteFile(dir.filePath(name), bytes);
        return dir.filePath(name);
    }
    QTemporaryDir dir;
    viewer::FrmListing window;
};

}  // namespace

TEST_F(Listing, AFileShowsItsDetailsAndListingWithInverseCharactersInverse)
{
    window.ShowFile(Put("GAME.P", Program()));
    EXPECT_TRUE(window.text().startsWith("File: GAME.P\nMachine: ZX81\n"));
    EXPECT_TRUE(window.text().endsWith(QString::fromUtf8("  10 PRINT \"▘[A]\"\n  20 GOTO 10\n")));

    // On screen the inverse A is drawn white on black, without the text's brackets.
    const QString shown = window.txtListing->toPlainText();
    const qsizetype line = shown.indexOf(QString::fromUtf8("  10 PRINT \"▘A\""));
    ASSERT_GE(line, 0);
    const qsizetype a = line + QString::fromUtf8("  10 PRINT \"▘A").size() - 1;
    QTextCursor cursor(window.txtListing->document());
    cursor.setPosition(static_cast<int>(a));
    cursor.setPosition(static_cast<int>(a) + 1, QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.charFormat().background().color(), QColor(Qt::black));
    cursor.setPosition(static_cast<int>(a) - 1);
    cursor.setPosition(static_cast<int>(a), QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.charFormat().background().style(), Qt::NoBrush);
    // The columns of a listing stand under each other.
    EXPECT_TRUE(viewer::OneAdvance(window.txtListing->font(), viewer::ListingCharacters()));
}

TEST(ListingFont, OneAdvanceForEveryCharacterOfAListingWhateverFontIsPreferred)
{
    const QString characters = viewer::ListingCharacters();
    for (const char* graphic : {"▘", "▒", "{", "£", "Z"})
        EXPECT_TRUE(characters.contains(QString::fromUtf8(graphic))) << graphic;
    const QFont proportional("DejaVu Sans", 9);
    ASSERT_FALSE(viewer::OneAdvance(proportional, characters));
    EXPECT_TRUE(viewer::OneAdvance(viewer::ListingFont(proportional), characters));
    EXPECT_EQ(viewer::ListingFont(proportional).pointSizeF(), 9);
}

TEST(ListingColours, BlackInkOnWhitePaperUnderADarkThemeAndTheRestOfTheWindowInTheTheme)
{
    QPalette dark;
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(45, 45, 45)},
                                       {QPalette::WindowText, QColor(230, 230, 230)},
                                       {QPalette::Base, QColor(30, 30, 30)},
                                       {QPalette::Text, QColor(230, 230, 230)},
                                       {QPalette::Button, QColor(45, 45, 45)},
                                       {QPalette::ButtonText, QColor(230, 230, 230)}})
        dark.setColor(role, colour);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });

    QTemporaryDir dir;
    WriteFile(dir.filePath("GAME.P"), Program());
    viewer::FrmListing window;
    window.ShowFile(dir.filePath("GAME.P"));
    window.show();
    const QImage paper = window.txtListing->viewport()->grab().toImage();
    const QColor corner = paper.pixelColor(paper.width() - 2, paper.height() - 2);
    EXPECT_EQ(corner, QColor(Qt::white));
    bool ink = false;
    for (int y = 0; y < paper.height() && !ink; ++y)
        for (int x = 0; x < paper.width() && !ink; ++x) ink = paper.pixelColor(x, y) == Qt::black;
    EXPECT_TRUE(ink);
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(45, 45, 45));
    EXPECT_EQ(window.cmdCopy->palette().color(QPalette::ButtonText), QColor(230, 230, 230));
}

TEST_F(Listing, AFileThatIsNoProgramShowsWhyAndAMissingTransferLeavesTheListing)
{
    window.ShowFile(Put("notes.txt", "hello"));
    EXPECT_EQ(window.text(),
              "File: notes.txt\nNot a valid program: not a program file (.P81, .P, "
              ".81, .P80, .O or .80)\n");
    window.ShowFile(Put("SHORT.O", "tiny"));
    EXPECT_EQ(window.text(),
              "File: SHORT.O\nNot a valid program: 4 bytes is too short for the "
              "ZX80 system variables (40)\n");
    window.ShowTransferred(dir.filePath("GONE.P81"));
    EXPECT_TRUE(window.text().startsWith("File: SHORT.O\n"));
}

TEST_F(Listing, CopyAndCtrlCPutTheWholeListingOnTheClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    window.cmdCopy->click();  // nothing shown yet
    EXPECT_EQ(clipboard->text(), "before");

    window.ShowFile(Put("GAME.P", Program()));
    window.show();
    window.cmdCopy->click();
    EXPECT_EQ(clipboard->text(), window.text());

    clipboard->setText("before");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), window.text());
}

TEST_F(Listing, ADroppedProgramFileIsShown)
{
    const QString file = Put("PONG.O", basic_program::Zx80Image(basic_program::Zx80Line(
                                           10, QByteArray("\xF4\x01\x26\x01", 4))));
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &drop);
    EXPECT_TRUE(window.text().startsWith("File: PONG.O\nMachine: ZX80\n"));
    EXPECT_TRUE(window.text().endsWith("  10 PRINT \"A\"\n"));
}

TEST(TransferredProgram, TheFileOfEachProgramRequest)
{
    request::TransferState state;
    state.TransferredFile = "/zx/pong.p";
    for (int command : {request::kSaveCommand, request::kLoadCommand, request::kLoadChosenCommand,
                        request::kZX80LoadCommand, request::kZX80SaveCommand})
        EXPECT_EQ(viewer::TransferredProgramPath(command, state), "/zx/pong.p") << command;
    EXPECT_EQ(viewer::TransferredProgramPath(request::kPrinterCommand, state), std::nullopt);
    // A failed or reset transfer moved no file.
    state.TransferredFile.clear();
    EXPECT_EQ(viewer::TransferredProgramPath(request::kLoadCommand, state), std::nullopt);
}

using ListingInProgram = ProgramTest;

TEST_F(ListingInProgram, ViewMenuOpensItBelowTheMainWindowAndItFollowsTheNextSave)
{
    SimulatedPeer peer(SimulatedPeer::Pacing::Instant);
    auto window = Start(peer);
    QStringList view;
    for (QAction* action : qobject_cast<QWidget*>(window->OptionsMenu_Listing->parent())->actions())
        view << action->text();
    EXPECT_EQ(view, (QStringList{"File &Path", "Printer &Output", "Program &Listing"}));

    window->OptionsMenu_Listing->trigger();
    viewer::FrmListing& listing = window->frmListing();
    EXPECT_TRUE(listing.isVisible());
    EXPECT_EQ(listing.frameGeometry().left(), window->frameGeometry().left());
    EXPECT_GE(listing.frameGeometry().top(),
              std::min(window->frameGeometry().bottom(),
                       listing.screen()->geometry().height() - listing.frameGeometry().height()));

    const QByteArray name = zx81::EncodeZX81Name("PONG");
    peer.send(Command(request::kSaveCommand, name + Program()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(peer, *window); }, 20000));
    EXPECT_TRUE(listing.text().startsWith("File: PONG.P81\nMachine: ZX81\n"));
    EXPECT_TRUE(listing.text().contains("  20 GOTO 10\n"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ListingInProgram, ADoubleClickInTheFileListShowsThatFile)
{
    SimulatedPeer peer(SimulatedPeer::Pacing::Instant);
    auto window = Start(peer);
    QFile file(zxDir() + "GAME.P");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Program());
    file.close();
    options::FrmOptions& options = window->frmOptions();
    window->OptionsMenu_FilePath_Click();
    options.RefreshOptionsWindow();
    const QList<QListWidgetItem*> items = options.File1->findItems("GAME.P", Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&options));
    const QRect place = options.File1->visualItemRect(items[0]);
    // An item view takes a double click as the second press of two.
    QTest::mouseClick(options.File1->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QTest::mouseDClick(options.File1->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    EXPECT_TRUE(window->frmListing().isVisible());
    EXPECT_TRUE(window->frmListing().text().startsWith("File: GAME.P\nMachine: ZX81\n"));
}

TEST_F(ListingInProgram, ASaveThatFailsLeavesTheListingOfTheLastProgramSaved)
{
    SimulatedPeer peer(SimulatedPeer::Pacing::Instant);
    auto window = Start(peer);
    window->context().failedSaveSilence = std::chrono::milliseconds(200);
    // An older PONG.P81 that the failed save keeps as it was.
    QFile old(zxDir() + "PONG.P81");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(zx81::EncodeZX81Name("PONG") + Program());
    old.close();
    window->OptionsMenu_Listing->trigger();
    viewer::FrmListing& listing = window->frmListing();

    peer.send(Command(request::kSaveCommand, zx81::EncodeZX81Name("GAME") + Program()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(peer, *window); }, 20000));
    ASSERT_TRUE(listing.text().startsWith("File: GAME.P81\n"));

    // E_LINE inside the system variables: "Invalid Filename", and nothing saved.
    QByteArray broken = Program();
    broken[16404 - 16393] = char(16400 % 256);
    broken[16405 - 16393] = char(16400 / 256);
    peer.send(Command(request::kSaveCommand, zx81::EncodeZX81Name("PONG") + broken));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(peer, *window); }, 20000));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid Filename");
    EXPECT_TRUE(listing.text().startsWith("File: GAME.P81\n")) << listing.text().toStdString();
}

TEST_F(ListingInProgram, APickedFileIsShownByItsOwnName)
{
    // Upper-cased, the name is spelled otherwise ("STRASSE.P"): the window shows the file
    // that was sent, not a file of the name the emulated machine was shown.
    SimulatedPeer peer(SimulatedPeer::Pacing::Instant);
    auto window = Start(peer);
    QFile file(zxDir() + QStringLiteral("stra\u00DFe.p"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Program());
    file.close();
    window->OptionsMenu_Listing->trigger();
    dialogs.answer(file.fileName());

    peer.send(Command(request::kLoadChosenCommand, QByteArray()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return Idle(peer, *window); }, 20000));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(window->frmListing().text().startsWith(QStringLiteral("File: stra\u00DFe.p\n")))
        << window->frmListing().text().toStdString();
}

// Program files dropped on the main window open in Program Listing; what is not a file is
// refused.
TEST_F(ListingInProgram, AProgramDroppedOnTheMainWindowOpensInTheListing)
{
    SimulatedPeer peer(SimulatedPeer::Pacing::Instant);
    auto window = Start(peer);
    QFile file(zxDir() + "GAME.P");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Program());
    file.close();

    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file.fileName())});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    EXPECT_TRUE(window->frmListing().isVisible());
    EXPECT_TRUE(window->frmListing().text().startsWith("File: GAME.P\nMachine: ZX81\n"));
}
