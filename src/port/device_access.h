#pragma once

#include <QString>

#include <optional>

// Why the system would not let this user open a serial device, in words the user can
// act on.
namespace port {

// Who may use the device, as the file system tells it.
struct DeviceAccess {
    QString owner;
    QString group;
    unsigned mode = 0;  // the permission bits, 0600 for rw-------
};

// Where the user stands with the device's group.
struct GroupMembership {
    QString user;
    bool inGroup = false;  // this process has the group now
    bool listed = false;   // the group database names the user (usermod -aG was run)
};

// What to do about a device the system refused for want of permission: join "dialout"
// (or log in again, when the user was added after this login began) when that group is
// the device's and the user lacks it; otherwise the device's owner, group and mode.
QString PermissionAdvice(const DeviceAccess& device, const GroupMembership& user);

// The advice for device as this process stands with it; nothing where the system does
// not keep owners and modes.
std::optional<QString> PermissionAdvice(const QString& device);

}  // namespace port
