#include "app/qt_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace app {

QString FilterSuffix(const QString& nameFilter)
{
    const qsizetype star = nameFilter.indexOf(QLatin1String("*."));
    if (star < 0) return {};
    QString suffix;
    for (qsizetype i = star + 2; i < nameFilter.size() && nameFilter[i].isLetterOrNumber(); ++i)
        suffix += nameFilter[i];
    return suffix;
}

QString QtFileDialogs::run(const request::FileDialogRequest& request)
{
    QFileDialog dialog(parent_, request.title, request.startDirectory);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // A name typed without an extension takes the chosen filter's, when there is a choice.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        if (const QString suffix = FilterSuffix(f); !suffix.isEmpty())
            dialog.setDefaultSuffix(suffix);
    });
    const bool save = request.mode == request::FileDialogRequest::Mode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // The callers replace an existing file themselves, without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    if (!QFileInfo(chosen).absoluteDir().exists()) return {};
    return chosen;
}

void QtMessageBoxes::show(const QString& title, const QString& text)
{
    showWithReason(title, text, QString());
}

void QtMessageBoxes::showWithReason(const QString& title, const QString& text,
                                    const QString& reason)
{
    QMessageBox box(title == QLatin1String("Error") ? QMessageBox::Critical : QMessageBox::Warning,
                    title, text, QMessageBox::Ok, parent_);
    box.setInformativeText(reason);
    box.exec();
}

}  // namespace app
