#include "options/file_list.h"

#include "platform/paths.h"

namespace options {

FileList::FileList(const QString& pattern, QWidget* parent)
    : QListWidget(parent), patterns_(pattern.split(u';', Qt::SkipEmptyParts))
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

bool FileList::setPath(const QString& dir)
{
    const std::optional<QStringList> names = platform::ListFiles(dir, patterns_);
    if (!names) return false;
    path_ = dir;
    clear();
    addItems(*names);
    return true;
}

QStringList FileList::files() const
{
    QStringList names;
    for (int row = 0; row < count(); ++row) names.append(item(row)->text());
    return names;
}

}  // namespace options
