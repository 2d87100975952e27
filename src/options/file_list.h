#pragma once

#include <QListWidget>
#include <QString>
#include <QStringList>

namespace options {

// The program files of one directory: the names matching any of the patterns, without
// regard to case, in alphabetical order. Choosing a name has no effect.
class FileList : public QListWidget {
    Q_OBJECT
public:
    // pattern: wildcards joined by ";", as "*.P81;*.P".
    explicit FileList(const QString& pattern, QWidget* parent = nullptr);

    QString pattern() const { return patterns_.join(u';'); }
    QString path() const { return path_; }
    // Lists dir anew, also when it is the directory already shown, so that a file that
    // arrived meanwhile appears. False, and the list stays as it was, when dir cannot
    // be listed.
    bool setPath(const QString& dir);
    QStringList files() const;

private:
    QStringList patterns_;
    QString path_;
};

}  // namespace options
