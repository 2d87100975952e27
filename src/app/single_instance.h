#pragma once

#include <QByteArray>
#include <QList>
#include <QLocalServer>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One Tolvane per user and display: only one program may hold the link. The first start
// takes a lock and answers on a local socket; a later start on the same display hands its
// files to it there and ends, without touching the serial port.
namespace app {

// The local socket's name for the platform (as the toolkit names it) and display: a
// path in the user's runtime directory where there is one (the socket then belongs to
// the user alone), else a name that carries the user's.
QString InstanceSocketName(const QString& platform, const QString& display,
                           const QString& runtimeDir, const QString& user);

// The display a start shows its windows on, for the platform it runs on: the X server for
// xcb (the -display option, else $DISPLAY, without its screen number), the compositor's
// socket for wayland, else the platform itself (offscreen, ...).
QString DisplayName(const QString& platform, const std::optional<QString>& displayOption);

class SingleInstance {
public:
    explicit SingleInstance(const QString& socketName);
    ~SingleInstance();

    // First: no other start runs on this display; this one answers later starts (failure
    // says why it cannot, when it cannot, and it runs all the same). HandedOver: another
    // runs and has taken the files. Failed: another runs but did not answer.
    enum class Role { First, HandedOver, Failed };
    struct Outcome {
        Role role;
        QString failure;
    };
    // Takes the lock, or hands files (names as the system gives them) to the start that
    // holds it and waits for its answer. A later start's files are made absolute first,
    // since the running one has a working directory of its own.
    Outcome Start(const QList<QByteArray>& files);

    // Told the files of each later start (empty: the start asked for no file).
    void setHandler(std::function<void(const QList<QByteArray>&)> handler);

private:
    void OnConnection();

    QString socketName_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    std::function<void(const QList<QByteArray>&)> handler_;
};

}  // namespace app
