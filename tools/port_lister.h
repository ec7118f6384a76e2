#pragma once
// The serial ports an operator can choose, by the names the operator knows.
//
// On this system the list is what the machine really has:
//   - /dev/serial/by-id/... for USB adapters: the name stays the same when the
//     adapter is plugged into another socket, unlike ttyUSBn;
//   - ttyUSB* and ttyACM* that have no such name;
//   - ttyS* and ttyAMA* only where a UART is behind the node. A PC has 32
//     ttyS nodes whatever its hardware; the serial core marks the empty ones
//     with port type 0 in sysfs.
// Nothing is opened to find them, so a port held open by another program is
// listed like any other.
//
// HLC20_SERIAL_PORTS (device paths separated by ':'), when set, replaces the
// enumeration: for installations whose ports live elsewhere, and so tests and
// demonstrations can name a simulator's pseudo-terminal.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class PortLister
{
public:
    virtual ~PortLister() = default;
    // Device paths, in the order the port list shows them.
    virtual QStringList ports() const = 0;
};

class SystemPortLister final : public PortLister
{
public:
    struct Roots
    {
        QString dev = QStringLiteral("/dev");
        QString sysTty = QStringLiteral("/sys/class/tty");
    };

    SystemPortLister() = default;
    explicit SystemPortLister(Roots roots) : m_roots(std::move(roots)) {}

    QStringList ports() const override;

private:
    Roots m_roots;
};

// A fixed list: the environment's, or a test's.
class FixedPortLister final : public PortLister
{
public:
    explicit FixedPortLister(QStringList ports) : m_ports(std::move(ports)) {}
    QStringList ports() const override { return m_ports; }

private:
    QStringList m_ports;
};

namespace port_list {

inline constexpr char kEnvironmentVariable[] = "HLC20_SERIAL_PORTS";

// The paths of a HLC20_SERIAL_PORTS value: split at ':', blanks around each
// trimmed, empty parts and repeats dropped.
QStringList parseEnvironmentList(const QString& value);

// The lister for `environmentValue` (the variable's value, nothing when it is
// not set): a set variable, even an empty one, replaces the system's list.
std::unique_ptr<PortLister> makeLister(const std::optional<QString>& environmentValue);

// The lister of this process.
std::unique_ptr<PortLister> makeProgramLister();

} // namespace port_list
