#include "port/device_access.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace port {

namespace {
// The group Debian and most systems give serial devices.
const QString kDialout = QStringLiteral("dialout");
}  // namespace

QString PermissionAdvice(const DeviceAccess& device, const GroupMembership& user)
{
    if (device.group == kDialout && !user.inGroup) {
        if (user.listed)
            return QStringLiteral(
                       "%1 was added to the dialout group after logging in: log out "
                       "and in again")
                .arg(user.user);
        return QStringLiteral(
                   "%1 must be in the dialout group (sudo usermod -aG dialout %1, "
                   "then log in again)")
            .arg(user.user);
    }
    return QStringLiteral("the device is owned by %1, group %2, mode %3")
        .arg(device.owner, device.group)
        .arg(device.mode & 07777, 4, 8, QLatin1Char('0'));
}

std::optional<QString> PermissionAdvice(const QString& device)
{
#ifdef Q_OS_UNIX
    struct stat st {};
    if (::stat(QFile::encodeName(device).constData(), &st) != 0) return std::nullopt;
    DeviceAccess access;
    access.mode = st.st_mode & 07777;
    const passwd* owner = ::getpwuid(st.st_uid);
    access.owner = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid);
    const group* deviceGroup = ::getgrgid(st.st_gid);
    access.group =
        deviceGroup ? QString::fromLocal8Bit(deviceGroup->gr_name) : QString::number(st.st_gid);

    GroupMembership user;
    const passwd* self = ::getpwuid(::geteuid());
    const QByteArray selfName = self ? QByteArray(self->pw_name) : QByteArray();
    const gid_t selfGroup = self ? self->pw_gid : gid_t(-1);
    user.user = self ? QString::fromLocal8Bit(selfName) : QString::number(::geteuid());
    user.inGroup = ::getegid() == st.st_gid;
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    if (count > 0 && ::getgroups(count, groups.data()) == count)
        for (const gid_t gid : groups) user.inGroup = user.inGroup || gid == st.st_gid;
    // The database as it is now, which a new login would take.
    user.listed = selfGroup == st.st_gid;
    if (const group* now = ::getgrgid(st.st_gid); now && !selfName.isEmpty())
        for (char** member = now->gr_mem; member && *member; ++member)
            user.listed = user.listed || selfName == *member;
    return PermissionAdvice(access, user);
#else
    Q_UNUSED(device);
    return std::nullopt;
#endif
}

}  // namespace port
