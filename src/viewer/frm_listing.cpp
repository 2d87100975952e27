#include "viewer/frm_listing.h"

#include "platform/paths.h"
#include "ui/escape_key.h"
#include "ui/twips.h"
#include "viewer/listing_font.h"
#include "viewer/read_program_file.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMimeData>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace viewer {

namespace {

constexpr int kWidth = 6000;   // twips: a ZX line of 32 places with its number, and room
constexpr int kHeight = 5085;  // as high as the Printer Output window

const QString kNothingYet = QStringLiteral(
    "No program has been saved or sent yet. Double-click a file in the File "
    "Options window, or drop a program file here, to see its listing.");

std::optional<QString> DroppedFile(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls()) return std::nullopt;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return std::nullopt;
}

}  // namespace

FrmListing::FrmListing(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Tolvane - Program Listing"));
    resize(ui::Px(kWidth), ui::Px(kHeight));
    setAcceptDrops(true);

    txtListing = new QPlainTextEdit(this);
    txtListing->setReadOnly(true);
    txtListing->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtListing->setFont(ListingFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    // The window takes the keys (Ctrl+C copies the whole listing) and the drops.
    txtListing->setFocusPolicy(Qt::NoFocus);
    txtListing->setAcceptDrops(false);
    txtListing->viewport()->setAcceptDrops(false);
    txtListing->setPlainText(kNothingYet);
    // The machine's paper is white and its ink black, whatever the desktop's theme: under
    // a dark theme the inverse characters and the block graphics would read as their
    // negatives.
    QPalette paper = txtListing->palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paper.setColor(group, QPalette::Base, Qt::white);
        paper.setColor(group, QPalette::Text, Qt::black);
    }
    txtListing->setPalette(paper);

    cmdCopy = new QPushButton(QStringLiteral("&Copy"), this);
    connect(cmdCopy, &QPushButton::clicked, this, &FrmListing::Copy);
    auto* copyKey = new QShortcut(QKeySequence::Copy, this);
    connect(copyKey, &QShortcut::activated, this, &FrmListing::Copy);
    ui::HideOnEscape(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtListing);
    layout->addWidget(cmdCopy, 0, Qt::AlignRight);
}

void FrmListing::ShowFile(const QString& path)
{
    Show(QFileInfo(path).fileName(), ReadProgramFile(path));
}

void FrmListing::ShowTransferred(const QString& path)
{
    if (const std::optional<QString> found = platform::FindExisting(path)) ShowFile(*found);
}

void FrmListing::ShowBelow(const ui::Placement& place, QWidget* anchor)
{
    show();
    ui::PlaceWhenFramed(*this, anchor, place);
    raise();
}

void FrmListing::Copy()
{
    // Before any program is shown there is nothing to copy: the clipboard keeps its text.
    if (text_.isEmpty()) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text_);
}

void FrmListing::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void FrmListing::dropEvent(QDropEvent* event)
{
    const std::optional<QString> file = DroppedFile(event->mimeData());
    if (!file) return;
    event->acceptProposedAction();
    ShowFile(*file);
}

void FrmListing::Show(const QString& name, const zx81::ProgramReport& report)
{
    const QString heading = QStringLiteral("File: %1\n").arg(name);
    text_ = heading + zx81::ReportText(report, zx81::TextForm::Unicode);

    // The window draws inverse characters inverse rather than in the text's brackets.
    txtListing->clear();
    QTextCursor cursor(txtListing->document());
    QTextCharFormat plain;
    QTextCharFormat inverse;
    inverse.setForeground(Qt::white);
    inverse.setBackground(Qt::black);
    QTextCharFormat byte;
    byte.setForeground(Qt::darkGray);
    cursor.insertText(heading, plain);
    if (report.imageRead) {
        cursor.insertText(zx81::DetailLines(report.details).join(u'\n') + QStringLiteral("\n\n"),
                          plain);
        // Glyphs of one look go in as one run: a 16 KB program stays quick to show.
        QString run;
        const QTextCharFormat* runFormat = &plain;
        auto add = [&](const QString& text, const QTextCharFormat& format) {
            if (&format != runFormat) {
                cursor.insertText(run, *runFormat);
                run.clear();
                runFormat = &format;
            }
            run += text;
        };
        for (const zx81::BasicLine& line : report.listing.lines) {
            add(zx81::LineNumberText(line.number) + u' ', plain);
            for (zx81::Glyph glyph : line.glyphs) {
                const bool inverted = glyph.inverse;
                glyph.inverse = false;
                add(zx81::GlyphText(glyph, zx81::TextForm::Unicode),
                    glyph.kind == zx81::Glyph::Kind::Byte ? byte
                    : inverted                            ? inverse
                                                          : plain);
            }
            add(QStringLiteral("\n"), plain);
        }
        cursor.insertText(run, *runFormat);
    }
    if (!report.failure.isEmpty())
        cursor.insertText(QStringLiteral("Not a valid program: %1\n").arg(report.failure), plain);
    txtListing->moveCursor(QTextCursor::Start);
}

}  // namespace viewer
