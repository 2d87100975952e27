#include "app/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>

namespace app {

namespace {

// What a later start sends: this mark, then the list of its files.
constexpr quint32 kHandOverMark = 0x546f6c31;  // "Tol1"
// A hand-over is a few names; anything longer is no start of Tolvane.
constexpr qint64 kLongestHandOver = qint64{1024} * 1024;
constexpr char kAnswer = 'k';
constexpr int kWaitMs = 1000;

QString LockPath(const QString& socketName)
{
    if (socketName.contains(u'/')) return socketName + QStringLiteral(".lock");
    return QDir(QDir::tempPath()).filePath(socketName + QStringLiteral(".lock"));
}

// A name safe in a file name: anything but letters, digits, '.' and '-' becomes '_'.
QString Safe(const QString& text)
{
    QString safe;
    for (const QChar c : text) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
        safe += plain ? c : u'_';
    }
    return safe;
}

QByteArray Absolute(const QByteArray& file)
{
    if (QFileInfo(QFile::decodeName(file)).isAbsolute()) return file;
    return QFile::encodeName(QDir::currentPath()) + '/' + file;
}

}  // namespace

QString InstanceSocketName(const QString& platform, const QString& display,
                           const QString& runtimeDir, const QString& user)
{
    const QString name = QStringLiteral("tolvane-%1-%2").arg(Safe(platform), Safe(display));
    if (!runtimeDir.isEmpty()) return QDir(runtimeDir).filePath(name);
    return QStringLiteral("%1-%2").arg(name, Safe(user));
}

QString DisplayName(const QString& platform, const std::optional<QString>& displayOption)
{
    if (platform == QStringLiteral("xcb")) {
        QString display = displayOption.value_or(qEnvironmentVariable("DISPLAY"));
        // ":0" and ":0.1" are screens of one X server.
        const qsizetype colon = display.lastIndexOf(u':');
        const qsizetype dot = display.indexOf(u'.', colon + 1);
        if (colon >= 0 && dot > colon) display.truncate(dot);
        return display;
    }
    if (platform.startsWith(QStringLiteral("wayland")))
        return qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return platform;
}

SingleInstance::SingleInstance(const QString& socketName)
    : socketName_(socketName), lock_(LockPath(socketName))
{
    lock_.setStaleLockTime(0);  // a lock is stale only when its process has ended
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::setHandler(std::function<void(const QList<QByteArray>&)> handler)
{
    handler_ = std::move(handler);
}

SingleInstance::Outcome SingleInstance::Start(const QList<QByteArray>& files)
{
    if (lock_.tryLock(0)) {
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        // A socket left by a start that was killed: the lock says no one answers on it.
        QLocalServer::removeServer(socketName_);
        if (!server_->listen(socketName_)) {
            return {Role::First, QStringLiteral("%1 cannot be opened (%2): later starts will "
                                                "not find this one")
                                     .arg(socketName_, server_->errorString())};
        }
        QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(),
                         [this] { OnConnection(); });
        return {Role::First, {}};
    }
    if (lock_.error() != QLockFile::LockFailedError) {
        return {Role::First, QStringLiteral("%1 cannot be made: later starts will not find "
                                            "this one")
                                 .arg(lock_.fileName())};
    }

    QList<QByteArray> absolute;
    for (const QByteArray& file : files) absolute << Absolute(file);
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << kHandOverMark << absolute;

    QLocalSocket socket;
    // The running start may be between its lock and its socket: it is given a moment.
    for (int attempt = 0; attempt < 10; ++attempt) {
        socket.connectToServer(socketName_);
        if (socket.waitForConnected(kWaitMs / 10)) break;
        QThread::msleep(kWaitMs / 10);
    }
    if (socket.state() == QLocalSocket::ConnectedState) {
        socket.write(message);
        if (socket.waitForBytesWritten(kWaitMs) &&
            (socket.bytesAvailable() > 0 || socket.waitForReadyRead(2 * kWaitMs)) &&
            socket.read(1) == QByteArray(1, kAnswer))
            return {Role::HandedOver, {}};
    }
    return {Role::Failed, QStringLiteral("the Tolvane that runs on this display (%1) does not "
                                         "answer: %2")
                              .arg(socketName_, socket.errorString())};
}

void SingleInstance::OnConnection()
{
    while (QLocalSocket* connection = server_->nextPendingConnection()) {
        QObject::connect(connection, &QLocalSocket::disconnected, connection,
                         &QObject::deleteLater);
        QPointer<QLocalSocket> guard(connection);
        QObject::connect(connection, &QLocalSocket::readyRead, connection, [this, guard] {
            if (!guard) return;
            if (guard->bytesAvailable() > kLongestHandOver) {
                guard->abort();
                return;
            }
            QDataStream in(guard.data());
            in.startTransaction();
            quint32 mark = 0;
            QList<QByteArray> files;
            in >> mark >> files;
            if (!in.commitTransaction()) return;  // the rest is still on its way
            if (mark != kHandOverMark) {
                guard->abort();
                return;
            }
            guard->write(QByteArray(1, kAnswer));
            guard->flush();
            guard->disconnectFromServer();
            if (handler_) handler_(files);
        });
    }
}

}  // namespace app
