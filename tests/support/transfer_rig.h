#pragma once

#include "support/fakes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A whole context in a fresh temporary directory, with the emulated machine sending one
// byte at a time, and a yield that records each pass.
struct TransferRig {
    explicit TransferRig(SimulatedPeer::Pacing pacing = SimulatedPeer::Pacing::OneByteAtATime);

    // The per-transfer state as the dispatcher sets it for a command byte.
    void startRequest(unsigned char command);

    QString dir() const { return root.path() + u'/'; }
    // Every entry of a directory (relative to dir()), hidden files included: temporary
    // files left behind would show here.
    std::vector<std::string> entries(const QString& sub = QString()) const;
    static std::vector<std::string> EntriesOf(const QString& dir);

    QTemporaryDir root;
    Rig rig;
    request::Context& context = rig.context;
    SimulatedPeer& peer = rig.peer;
    request::TransferState& state = rig.state;
    request::Display& display = rig.display;

    // Runs at every yield, before the event loop does.
    std::function<void()> onYield;
    int yields = 0;
    // Whether the pass being served waits for the emulated machine (a yield that may
    // sleep) or has work in hand.
    bool waitingPass = false;
    // What the PC had written to the line, and the progress value, at every yield.
    std::vector<qsizetype> writtenAtYield;
    std::vector<int> progressAtYield;
    // A transfer that would wait for ever is reset after this many passes.
    int passLimit = 200'000;
    bool stalled = false;
};

// The bytes of a program's memory image: from the start address up to E_LINE - 1, with
// E_LINE at elineOffset and a pattern elsewhere. length overrides the image length.
QByteArray Zx81Image(int eline, qsizetype length = -1);
QByteArray Zx80Image(int eline, qsizetype length = -1);

// image with every command byte written into it, again and again, from offset from on:
// the program a failed save must not take for commands.
QByteArray CommandLaden(QByteArray image, qsizetype from);

void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
// A file at path that exists but whose reads fail, even for the superuser.
void PlaceUnreadableFile(const QString& path);
// A FIFO at path with no writer: a blocking open of it for reading waits for ever. False
// where the host has none.
bool PlaceFifo(const QString& path);

// Makes a directory refuse new entries for as long as it lives, for the superuser too
// where the file system allows it. active() is false when that could not be done.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const QString& path);
    ~ReadOnlyDirectory();
    bool active() const { return active_; }

private:
    QString path_;
    bool immutable_ = false;
    bool active_ = false;
};

// Limits the size of files the process writes, as a full disk would, for its lifetime.
// active() is false where no such limit can be set.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    bool active() const { return active_; }

private:
    bool active_ = false;
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
