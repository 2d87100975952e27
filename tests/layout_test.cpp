#include "app/command_table.h"
#include "app/frm_about.h"
#include "app/frm_main.h"
#include "options/frm_options.h"
#include "printer/frm_printout.h"
#include "request/dispatcher.h"
#include "support/fakes.h"
#include "viewer/frm_listing.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

QRect InWindow(const QWidget& control, const QWidget& window)
{
    return {control.mapTo(&window, QPoint(0, 0)), control.size()};
}

// Where a caption's text lies in its window: a one-line label's text where its alignment
// puts it, any other caption's the whole box.
QRect TextPlace(const QWidget& control, const QWidget& window)
{
    const QRect box = InWindow(control, window);
    const auto* label = qobject_cast<const QLabel*>(&control);
    if (!label || label->wordWrap()) return box;
    const QSize text(label->fontMetrics().horizontalAdvance(label->text()),
                     label->fontMetrics().height());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, box);
}

// Labels and check boxes that show their whole text inside their window, with no other
// control over it: a one-line caption is as wide as its text, a wrapped one as tall as its
// lines at its width.
void ExpectCaptionsWhole(QWidget& window)
{
    const QList<QWidget*> controls = window.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        const auto* label = qobject_cast<QLabel*>(control);
        const auto* check = qobject_cast<QCheckBox*>(control);
        if ((!label || label->text().isEmpty()) && !check) continue;
        const std::string what = (label ? label->text() : check->text()).toStdString();
        if (label && label->wordWrap()) {
            EXPECT_GE(control->height(), label->heightForWidth(control->width())) << what;
        } else {
            EXPECT_GE(control->width(), control->sizeHint().width()) << what;
            if (label) {
                EXPECT_GE(control->height(), label->sizeHint().height() - 2 * label->margin())
                    << what;
            }
        }
        EXPECT_TRUE(window.rect().contains(InWindow(*control, window))) << what;
        const QRect text = TextPlace(*control, window);
        for (QWidget* other : controls) {
            // The controls as laid out: those in the window or in one of its frames.
            const QWidget* holder = other->parentWidget();
            const bool laidOut = holder == &window || qobject_cast<const QGroupBox*>(holder);
            if (other == control || !laidOut || qobject_cast<QGroupBox*>(other) ||
                !other->isVisibleTo(&window) || other->isAncestorOf(control))
                continue;
            EXPECT_FALSE(text.intersects(InWindow(*other, window)))
                << what << " lies under " << other->metaObject()->className() << " at "
                << InWindow(*other, window).y() << "+" << other->height() << ", text at "
                << text.y();
        }
    }
}

// The windows were laid out for an 8-point font; in a larger or a wider one nothing may be
// cut off.
TEST(Layout, EveryCaptionAndStatusWordIsShownWholeInAWiderFont)
{
    const QFont before = QApplication::font();
    QFont larger = before;
    larger.setPointSize(10);
    QFont wide(QStringLiteral("URW Bookman"), 9);
    wide.setStretch(QFont::Expanded);
    for (const QFont& font : {larger, wide}) {
        SCOPED_TRACE(font.toString().toStdString());
        QApplication::setFont(font);

        QTemporaryDir dir;
        SimulatedPeer peer;
        FakeDialogs dialogs;
        FakeMessages messages;
        app::FrmMain window(
            app::Services{peer, dialogs, messages, dir.path(), dir.filePath("Tolvane.ini"),
                          [] { ProcessEvents(); },
                          [] { return std::chrono::milliseconds(1'000'000); }, [] {}},
            app::CommandTable());
        window.Form_Load();
        for (const char* status : {"Receiving...", "Load Req...", "Sending...", "Printing..."}) {
            window.display().setStatus(QString::fromLatin1(status));
            // The fixed layout, held in the area that scrolls it on a screen too small.
            const auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
            ASSERT_NE(area, nullptr);
            ExpectCaptionsWhole(*area->widget());
        }
        // The line about the last transfer, with a long path, under the controls.
        window.display().setOutcome(
            "Not saved: /home/ann/zx/programs/games/1982/Sinclair User/ cannot be written "
            "(Permission denied)");
        ProcessEvents();
        ExpectCaptionsWhole(window);
        window.OptionsMenu_FilePath_Click();  // laid out as it is shown
        ProcessEvents();
        ExpectCaptionsWhole(window.frmOptions());
        ExpectCaptionsWhole(window.frmPrintout().form());
        window.OptionsMenu_Listing_Click();  // its hint laid out as it is shown
        ProcessEvents();
        ExpectCaptionsWhole(window.frmListing());
        app::FrmAbout about(&window);
        ExpectCaptionsWhole(about);
    }
    QApplication::setFont(before);
}

}  // namespace
