#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// A file system of a few kilobytes mounted over a directory for as long as it lives, to
// fill up as a full disk does. Mounting needs the superuser: mounted() is false where it
// was refused.
class SmallFileSystem {
public:
    SmallFileSystem(const QString& dir, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    // Fills it with a file of its own (".filler") until at most room bytes are free.
    bool fillLeaving(qint64 room);

private:
    QString dir_;
    bool mounted_ = false;
};

// Every file under dir, by its path relative to dir, with its bytes: what the user has
// there, to compare before and after.
QMap<QString, QByteArray> FilesUnder(const QString& dir);
