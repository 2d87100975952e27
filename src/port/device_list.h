#pragma once

#include "port/link_status.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which serial devices the user is offered, and what a device's name leads to.
namespace port {

struct SerialDevice {
    QString path;         // what the user picks: a stable link or the kernel's name
    QString description;  // the adapter's own words, when the system has them

    bool operator==(const SerialDevice&) const = default;
};

// The kernel's serial devices as the system lists them (/dev/ttyUSB0, /dev/ttyS0 ...).
QList<SerialDevice> KernelSerialDevices();

// The devices worth offering, the names that stay the same from one plug-in to the next
// first: the links in devDir/serial/by-id in name order, each with the description of
// the kernel device it leads to, then the kernel devices as given.
QList<SerialDevice> ListSerialDevices(const QString& devDir,
                                      const QList<SerialDevice>& kernelDevices);

// The device file that path leads to through every link (a udev rule's /dev/tolvane,
// a by-id name); path itself when it leads nowhere.
QString ResolveDevice(const QString& path);

// One entry of the File > Serial Port menu.
struct DeviceChoice {
    QString device;
    QString note;  // shown in brackets after the device; may be empty
    bool current = false;

    bool operator==(const DeviceChoice&) const = default;
};

// The menu's entries: the devices present, then the devices chosen before that are not
// among them (most recent first), the link's own device always among them. The link's
// device is ticked and noted as the link stands, so that the menu says what the link's
// line says; a device reached through a link of the user's own names what it leads to,
// and the other names of an open link's device say that it is open under that name.
QList<DeviceChoice> DeviceChoices(const QList<SerialDevice>& present, const QStringList& chosen,
                                  const LinkStatus& link);

}  // namespace port
