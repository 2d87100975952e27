#pragma once

#include "options/dir_list.h"
#include "options/file_list.h"
#include "request/context.h"
#include "ui/placement.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QPushButton;
class QTimer;

namespace options {

// The File Options window: the default directory, the ZX81 and ZX80 default formats
// and "PC File Path" mode. It lives as long as the program; closing it only hides it.
class FrmOptions : public QWidget, public request::OptionsPanel {
    Q_OBJECT
public:
    explicit FrmOptions(request::SharedSettings& settings, QWidget* parent = nullptr);

    // request::OptionsPanel
    QString zx81Format() const override;
    QStringList zx81FormatItems() const override;
    QString zx80Format() const override;
    bool isShown() const override { return isVisible(); }
    void RefreshOptionsWindow() override;
    void setDirectory(const QString& dir) override;

    // The load step: Dir1 moves to DefaultPath and chkPath takes PcPathMode, each step
    // skipped when it fails. Runs once, on the window's first use.
    void Load();
    bool isLoaded() const { return loaded_; }

    // Choose a format among the list's items; false, and nothing changes, for any
    // other text (letter case counts).
    bool setZx81Format(const QString& format);
    bool setZx80Format(const QString& format);

    // View > File Path: shows the window where place puts it, beside the main window
    // (anchor, whose moves while the window manager frames the windows place it again).
    void ViewFilePath(const ui::Placement& place, QWidget* anchor = nullptr);

    // How long the keyboard selection in Dir1 rests before it opens (5000 ms).
    void setDirOpenDelay(int msecs);

    // The controls, which the main window and the transfers read and set directly.
    QComboBox* Drive1 = nullptr;  // only on a host with drive letters
    options::DirList* Dir1 = nullptr;
    options::FileList* File1 = nullptr;
    QLabel* lblDirCaption = nullptr;
    QLabel* lblDirectory = nullptr;  // the default directory's path
    QLabel* Label1 = nullptr;
    QLabel* lblZx81Format = nullptr;
    QLabel* lblZx80Format = nullptr;
    QComboBox* cboFormat = nullptr;
    QComboBox* cboFormat80 = nullptr;
    QCheckBox* chkPath = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* Timer1 = nullptr;

    // True while the next click in Dir1 is to open the clicked directory.
    bool DirClickArmed = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // While the window is shown its lists follow the directory on disk: a program saved,
    // a folder made or removed there appears at once.
    void Relist();
    void ShowDirectory();
    void Watch();
    void Drive1Change();
    void Dir1Change();
    void Dir1Click();
    void Dir1MouseDown();
    void Dir1KeyDown();
    void Dir1KeyPress();
    void Timer1Timer();
    void chkPathClick();

    request::SharedSettings& settings_;
    bool loaded_ = false;
    QFileSystemWatcher* watcher_ = nullptr;
};

}  // namespace options
