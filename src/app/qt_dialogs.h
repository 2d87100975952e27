#pragma once

#include "request/context.h"

class QWidget;

namespace app {

// The toolkit's standard file dialog standing in for the requests of the transfers.
class QtFileDialogs : public request::FileDialogs {
public:
    explicit QtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    QString run(const request::FileDialogRequest& request) override;

private:
    QWidget* parent_;
};

class QtMessageBoxes : public request::MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void show(const QString& title, const QString& text) override;
    void showWithReason(const QString& title, const QString& text, const QString& reason) override;

private:
    QWidget* parent_;
};

// The extension of a name filter's first pattern ("PNG image (*.PNG *.png)" gives "PNG").
QString FilterSuffix(const QString& nameFilter);

}  // namespace app
