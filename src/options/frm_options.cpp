#include "options/frm_options.h"

#include "options/dir_list.h"
#include "options/file_list.h"
#include "platform/paths.h"
#include "ui/app_icon.h"
#include "ui/escape_key.h"
#include "ui/label_fit.h"
#include "ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileSystemWatcher>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace options {

namespace {

using ui::TwipRect;

constexpr int kDirOpenDelay = 5000;  // ms the keyboard selection rests before it opens

const QString kProgramFiles = QStringLiteral("*.P81;*.P;*.81;*.O;*.P80;*.80");

// A drive as the drive list names it: its letter and a colon.
QString DriveOf(const QString& path)
{
    return path.left(2).toUpper();
}

bool Choose(QComboBox& list, const QString& text)
{
    const int index = list.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) return false;
    list.setCurrentIndex(index);
    return true;
}

}  // namespace

FrmOptions::FrmOptions(request::SharedSettings& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      settings_(settings)
{
    setWindowTitle(QStringLiteral("Tolvane - File Options"));
    setWindowIcon(ui::AppIcon());
    setFixedSize(TwipRect(0, 0, 4800, 5085).size());
    // The places were laid out for an 8-point dialog font; larger fonts clip the captions.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    const bool drives = platform::HostStyle() == platform::PathStyle::Windows;
    Dir1 = new options::DirList(this);
    if (drives) {
        Drive1 = new QComboBox(this);
        Drive1->setGeometry(TwipRect(120, 120, 4575, 315));
        for (const QFileInfo& drive : QDir::drives()) Drive1->addItem(DriveOf(drive.filePath()));
        Dir1->setGeometry(TwipRect(120, 480, 4575, 1890));
    } else {
        // Without drive letters the root is the top of the directory list, which takes
        // the drive list's place as well.
        Dir1->setGeometry(TwipRect(120, 120, 4575, 1890 + 360));
    }

    File1 = new options::FileList(kProgramFiles, this);
    File1->setGeometry(TwipRect(120, 2400, 4575, 2040));

    Label1 = new QLabel(QStringLiteral("Formats:"), this);
    Label1->setGeometry(TwipRect(120, 4590, 975, 195));
    ui::FitLineLabel(*Label1);

    cboFormat = new QComboBox(this);
    cboFormat->setGeometry(TwipRect(840, 4560, 735, 315));
    cboFormat->addItems({QStringLiteral("P81"), QStringLiteral("P")});
    cboFormat->setToolTip(
        QStringLiteral("Sets the default PC format when loading and saving ZX81 programs."));

    cboFormat80 = new QComboBox(this);
    cboFormat80->setGeometry(TwipRect(1560, 4560, 735, 315));
    cboFormat80->addItems({QStringLiteral("P80"), QStringLiteral("O")});
    cboFormat80->setToolTip(
        QStringLiteral("Sets the default PC format when loading and saving ZX80 programs."));

    chkPath = new QCheckBox(QStringLiteral("&PC File Path"), this);
    chkPath->setGeometry(TwipRect(2520, 4560, 1215, 315));
    chkPath->setToolTip(
        QStringLiteral("When checked, the ZX81 filename is assumed to be in PC file path and "
                       "filename format. Hence it overrides the default file path."));

    cmdOK = new QPushButton(QStringLiteral("&Hide"), this);
    cmdOK->setGeometry(TwipRect(3840, 4560, 855, 375));
    // "Formats:" in a wider font pushes the lists and the check box to the right.
    const int formatsEnd = Label1->x() + Label1->fontMetrics().horizontalAdvance(Label1->text());
    const int push = std::max(0, formatsEnd + ui::Px(60) - cboFormat->x());
    for (QWidget* control : {static_cast<QWidget*>(cboFormat), static_cast<QWidget*>(cboFormat80),
                             static_cast<QWidget*>(chkPath)})
        control->move(control->x() + push, control->y());
    // A font wider than the one the layout was drawn for must not clip the caption: the
    // box grows towards the Hide button, and then to its left, up to the format lists;
    // past that the Hide button moves right and the window grows with it.
    const int captionWidth = std::max(chkPath->width(), chkPath->sizeHint().width());
    const int leftmost = cboFormat80->geometry().right() + 1 + ui::Px(60);
    const int left = std::max(leftmost, std::min(chkPath->x(), cmdOK->x() - captionWidth));
    const int wider = std::max(0, left + captionWidth - cmdOK->x());
    chkPath->setGeometry(left, chkPath->y(), captionWidth, chkPath->height());
    cmdOK->move(cmdOK->x() + wider, cmdOK->y());
    setFixedSize(width() + wider, height());

    // Tab goes through the window as it is laid out, top to bottom, left to right.
    QWidget* previous = nullptr;
    const std::initializer_list<QWidget*> tabOrder = {Drive1,      Dir1,    File1, cboFormat,
                                                      cboFormat80, chkPath, cmdOK};
    for (QWidget* control : tabOrder) {
        if (!control) continue;
        if (previous) setTabOrder(previous, control);
        previous = control;
    }

    Timer1 = new QTimer(this);
    Timer1->setInterval(kDirOpenDelay);
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FrmOptions::Relist);

    // The lists start in the working directory; only the load step moves them to the
    // default directory, and only a move there changes DefaultPath.
    Dir1->setPath(QDir::currentPath());
    File1->setPath(Dir1->path());
    if (Drive1) Drive1->setCurrentText(DriveOf(Dir1->path()));

    if (Drive1) connect(Drive1, &QComboBox::currentIndexChanged, this, &FrmOptions::Drive1Change);
    connect(Dir1, &options::DirList::pathChanged, this, &FrmOptions::Dir1Change);
    connect(Dir1, &options::DirList::entryClicked, this, &FrmOptions::Dir1Click);
    connect(Dir1, &options::DirList::mouseDown, this, &FrmOptions::Dir1MouseDown);
    connect(Dir1, &options::DirList::keyDown, this, &FrmOptions::Dir1KeyDown);
    connect(Dir1, &options::DirList::keyPressed, this, &FrmOptions::Dir1KeyPress);
    connect(Timer1, &QTimer::timeout, this, &FrmOptions::Timer1Timer);
    connect(chkPath, &QCheckBox::clicked, this, &FrmOptions::chkPathClick);
    connect(cmdOK, &QPushButton::clicked, this, &QWidget::hide);
    ui::HideOnEscape(*this);
}

void FrmOptions::Load()
{
    if (loaded_) return;
    loaded_ = true;
    Dir1->setPath(settings_.DefaultPath);  // a missing directory leaves the list in place
    if (settings_.PcPathMode == 0 || settings_.PcPathMode == 1)
        chkPath->setChecked(settings_.PcPathMode == 1);
}

QString FrmOptions::zx81Format() const
{
    return cboFormat->currentText();
}

QStringList FrmOptions::zx81FormatItems() const
{
    QStringList items;
    for (int i = 0; i < cboFormat->count(); ++i) items.append(cboFormat->itemText(i));
    return items;
}

QString FrmOptions::zx80Format() const
{
    return cboFormat80->currentText();
}

bool FrmOptions::setZx81Format(const QString& format)
{
    Load();
    return Choose(*cboFormat, format);
}

bool FrmOptions::setZx80Format(const QString& format)
{
    Load();
    return Choose(*cboFormat80, format);
}

void FrmOptions::setDirectory(const QString& dir)
{
    Load();
    Dir1->setPath(dir);
}

void FrmOptions::setDirOpenDelay(int msecs)
{
    Timer1->setInterval(msecs);
}

void FrmOptions::ViewFilePath(const ui::Placement& place, QWidget* anchor)
{
    Load();
    show();
    ui::PlaceWhenFramed(*this, anchor, place);
}

void FrmOptions::RefreshOptionsWindow()
{
    Load();
    const QPoint place = pos();
    const qint16 pcPathMode = settings_.PcPathMode;
    const QString format = cboFormat->currentText();
    const QString format80 = cboFormat80->currentText();
    const QString drive = Drive1 ? Drive1->currentText() : QString();
    const QString dir = Dir1->path();
    const QString files = File1->path();

    close();
    show();
    activateWindow();

    move(place);
    settings_.PcPathMode = pcPathMode;
    Choose(*cboFormat, format);
    Choose(*cboFormat80, format80);
    if (Drive1) {
        const QSignalBlocker same(Drive1);
        Drive1->setCurrentText(drive);
    }
    Dir1->setPath(dir);
    File1->setPath(files);  // reads the directory anew: the program just received appears
}

void FrmOptions::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void FrmOptions::showEvent(QShowEvent* event)
{
    Load();
    // What changed on disk while the window was hidden shows as soon as it is shown.
    Relist();
    Watch();
    QWidget::showEvent(event);
}

void FrmOptions::hideEvent(QHideEvent* event)
{
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    QWidget::hideEvent(event);
}

void FrmOptions::Relist()
{
    Dir1->refresh();
    File1->setPath(File1->path());
}

void FrmOptions::Watch()
{
    if (!watcher_->directories().isEmpty()) watcher_->removePaths(watcher_->directories());
    if (isVisible() && !Dir1->path().isEmpty()) watcher_->addPath(Dir1->path());
}

void FrmOptions::Drive1Change()
{
    Dir1->setPath(Drive1->currentText());
    File1->setPath(Dir1->path());
}

void FrmOptions::Dir1Change()
{
    File1->setPath(Dir1->path());
    Watch();
    settings_.DefaultPath = Dir1->path();
    if (!settings_.DefaultPath.endsWith(platform::HostSeparator()))
        settings_.DefaultPath += platform::HostSeparator();
}

void FrmOptions::Dir1Click()
{
    if (DirClickArmed) Dir1->setPath(Dir1->selectedDirectory());
}

void FrmOptions::Dir1MouseDown()
{
    DirClickArmed = true;
}

void FrmOptions::Dir1KeyDown()
{
    // Every key starts the rest anew; the selection opens only once the keys are still.
    Timer1->stop();
    DirClickArmed = false;
    Timer1->start();
}

void FrmOptions::Dir1KeyPress()
{
    Timer1->stop();
    DirClickArmed = true;
    Dir1Click();
    DirClickArmed = false;
}

void FrmOptions::Timer1Timer()
{
    Timer1->stop();
    DirClickArmed = true;
    Dir1Click();
    DirClickArmed = false;
}

void FrmOptions::chkPathClick()
{
    settings_.PcPathMode = chkPath->isChecked() ? 1 : 0;
}

}  // namespace options
