#include "app/frm_about.h"

#include "request/context.h"
#include "ui/app_icon.h"
#include "ui/label_fit.h"
#include "ui/twips.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace app {

namespace {

QLabel* AddLabel(QWidget* parent, const QString& text, QRect place)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

QString VersionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(TOLVANE_VERSION_MAJOR)
        .arg(TOLVANE_VERSION_MINOR)
        .arg(TOLVANE_VERSION_PATCH);
}

FrmAbout::FrmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("About ") + request::kAppTitle);
    setWindowIcon(ui::AppIcon());

    auto* picIcon = new QLabel(this);
    picIcon->setGeometry(ui::TwipRect(120, 120, 540, 540));
    picIcon->setPixmap(ui::AppIcon().pixmap(picIcon->size()));

    // The texts stand one below the other. Where the font needs more lines than the box
    // was drawn for, the box grows and everything below it moves down by as much.
    int below = 0;
    const auto place = [this, &below](const QString& text, QRect box) {
        QLabel* label = AddLabel(this, text, box.translated(0, below));
        below += ui::FitWrappedLabel(*label);
        return label;
    };
    lblTitle = AddLabel(this, request::kAppTitle, ui::TwipRect(840, 120, 4125, 240));
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    below += ui::FitWrappedLabel(*lblTitle);
    lblVersion = place(VersionText(), ui::TwipRect(840, 360, 4125, 225));
    place(QStringLiteral("Allows transfer of ZX81 .P81/.P/.81 and ZX80 .P80/.O/.80 files to and "
                         "from the Spectrum 128 'ZX81' and 'ZX80' ROM cartridges."),
          ui::TwipRect(840, 765, 4125, 690));
    place(QStringLiteral("[The .P81 format differs to .P/.81 by including the cassette filename. "
                         "The .P and .81 formats only store the program bytes. The .P format can "
                         "also contain surplus bytes at the end of the file. The difference "
                         "between the .P80 and .O/.80 formats is as per the .81/.P difference.]"),
          ui::TwipRect(840, 1560, 4215, 1095));
    // The licence and the home page stand below the note, above the separator, and
    // push it and the row below it down by their height.
    constexpr int kLicenceHeight = 480;
    lblLicence = place(QStringLiteral("Free software under the MIT licence.<br>Home page: "
                                      "<a href=\"%1\">%1</a>")
                           .arg(QLatin1String(kHomePage)),
                       ui::TwipRect(840, 2685, 4215, kLicenceHeight));
    lblLicence->setOpenExternalLinks(true);
    below += ui::Px(kLicenceHeight + 60);
    lineTop_ = ui::Px(2685) + below;
    // The notice and the OK button share the last row; the window ends below the taller.
    const int rowTop = below;
    place(QStringLiteral("Provided as is, without warranty of any kind. Keep copies of the "
                         "programs you value."),
          ui::TwipRect(135, 2880, 2790, 465));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(ui::TwipRect(4485, 2865, 900, 420).translated(0, rowTop));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // Esc rejects the dialog, which closes it just as OK does.

    setFixedSize(ui::Px(5475), ui::Px(3375) + below);
}

void FrmAbout::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // An etched separator: a grey line with a white one on the same coordinates.
    QPainter p(this);
    const QLine line(ui::Px(120), lineTop_, ui::Px(5400), lineTop_);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    p.drawLine(line);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(line.translated(0, 1));
}

}  // namespace app
