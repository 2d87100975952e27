#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace app {

// The About box: title, version and what the program is for.
class FrmAbout : public QDialog {
public:
    explicit FrmAbout(QWidget* parent);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblLicence = nullptr;  // the licence and the project's home page
    QPushButton* cmdOK = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineTop_ = 0;  // the separator, below the texts however tall they grew
};

QString VersionText();  // "Version 1.0.1"

// Where the project lives; the desktop's metadata names the same page.
inline constexpr char kHomePage[] = "https://github.com/tolvane/tolvane";

}  // namespace app
