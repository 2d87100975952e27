#include "support/transfer_rig.h"

#include "request/display.h"
#include "request/request_start.h"
#include "zx81/program_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#endif

TransferRig::TransferRig(SimulatedPeer::Pacing pacing)
    : root(QDir::tempPath() + QStringLiteral("/tolvane-transfer-XXXXXX")), rig(pacing)
{
    rig.settings.DefaultPath = dir();
    const auto pass = [this](bool waiting) {
        ++yields;
        waitingPass = waiting;
        writtenAtYield.push_back(peer.written().size());
        progressAtYield.push_back(display.progressValue());
        if (onYield) onYield();
        ProcessEvents();
        if (yields > passLimit) {
            stalled = true;
            state.AbortFlag = true;
        }
    };
    rig.context.yield = [pass] { pass(true); };
    rig.context.serveEvents = [pass] { pass(false); };
}

void TransferRig::startRequest(unsigned char command)
{
    QByteArray buffer(1, static_cast<char>(command));
    request::BeginRequest(context, buffer);
}

std::vector<std::string> TransferRig::entries(const QString& sub) const
{
    return EntriesOf(dir() + sub);
}

std::vector<std::string> TransferRig::EntriesOf(const QString& dir)
{
    std::vector<std::string> names;
    for (const QString& name : QDir(dir).entryList(
             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

namespace {

QByteArray Image(int start, int elineOffset, int eline, qsizetype length)
{
    if (length < 0) length = eline - start;
    QByteArray image(length, '\0');
    for (qsizetype i = 0; i < length; ++i) image[i] = static_cast<char>((i * 7 + 3) % 256);
    if (length > elineOffset + 1) {
        image[elineOffset] = static_cast<char>(eline & 0xFF);
        image[elineOffset + 1] = static_cast<char>((eline >> 8) & 0xFF);
    }
    return image;
}

}  // namespace

QByteArray Zx81Image(int eline, qsizetype length)
{
    return Image(zx81::kZx81ImageStart, zx81::kZx81ElineOffset, eline, length);
}

QByteArray Zx80Image(int eline, qsizetype length)
{
    return Image(zx81::kZx80ImageStart, zx81::kZx80ElineOffset, eline, length);
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

void PlaceUnreadableFile(const QString& path)
{
#ifdef Q_OS_LINUX
    // Reading this process's memory from address 0 fails whoever reads it.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), path));
#else
    WriteFile(path, QByteArray(200, 'x'));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
#endif
}

QByteArray CommandLaden(QByteArray image, qsizetype from)
{
    const QByteArray commands = Bytes({2, 10, 27, 32, 130, 160});
    for (qsizetype i = from; i + commands.size() <= image.size(); i += 50)
        image.replace(i, commands.size(), commands);
    return image;
}

bool PlaceFifo(const QString& path)
{
#ifdef Q_OS_LINUX
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
#else
    (void)path;
    return false;
#endif
}

namespace {

bool CanCreateIn(const QString& dir)
{
    QFile probe(dir + QStringLiteral("/.probe"));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.close();
    probe.remove();
    return true;
}

#ifdef Q_OS_LINUX
bool SetImmutable(const QString& dir, bool on)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

}  // namespace

ReadOnlyDirectory::ReadOnlyDirectory(const QString& path) : path_(path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup);
#ifdef Q_OS_LINUX
    // The superuser writes through permissions; an immutable directory stops it too.
    if (CanCreateIn(path)) immutable_ = SetImmutable(path, true);
#endif
    active_ = !CanCreateIn(path);
}

ReadOnlyDirectory::~ReadOnlyDirectory()
{
#ifdef Q_OS_LINUX
    if (immutable_) SetImmutable(path_, false);
#endif
    QFile::setPermissions(path_,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

#ifdef Q_OS_LINUX
struct FileSizeLimit::Saved {
    rlimit limit{};
    void (*handler)(int) = SIG_DFL;
};

FileSizeLimit::FileSizeLimit(qint64 bytes) : saved_(std::make_unique<Saved>())
{
    // Writing past the limit raises SIGXFSZ, which would end the process; ignored, the
    // write fails with EFBIG instead, as on a full disk.
    saved_->handler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_->limit);
    rlimit limit = saved_->limit;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &saved_->limit);
    std::signal(SIGXFSZ, saved_->handler);
}
#else
struct FileSizeLimit::Saved {};
FileSizeLimit::FileSizeLimit(qint64) {}
FileSizeLimit::~FileSizeLimit() = default;
#endif
