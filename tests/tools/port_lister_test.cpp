// The port lister on a made-up /dev and /sys/class/tty, and the
// HLC20_SERIAL_PORTS list.
#include "tools/port_lister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a temporary root holding dev/serial/by-id and sys. The whole tree is removed with the
// QTemporaryDir.
class FakeTree
{
public:
    FakeTree()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("dev/serial/by-id"));
        QDir(m_dir.path()).mkpath(QStringLiteral("sys"));
    }
    QString dev() const { return m_dir.filePath(QStringLiteral("dev")); }
    QString sys() const { return m_dir.filePath(QStringLiteral("sys")); }

    // A tty node: its sysfs folder (with the serial core's port type when
    // given) and, unless `withNode` is false, its device file.
    void node(const QString& name, const char* type = nullptr, bool withNode = true)
    {
        // Every node gets a sysfs folder, and the type file is written only when a type is given.
        QDir(sys()).mkpath(name);
        if (type) {
            QFile f(sys() + QLatin1Char('/') + name + QStringLiteral("/type"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(type);
        }
        if (withNode) {
            QFile f(dev() + QLatin1Char('/') + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    // A relative link from dev/serial/by-id back to ../../target, which is dev/target.
    void byId(const QString& name, const QString& target)
    {
        ASSERT_TRUE(QFile::link(QStringLiteral("../../") + target,
                                dev() + QStringLiteral("/serial/by-id/") + name));
    }
    QString path(const QString& name) const { return dev() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
};

// The expected order puts the by-id name in place of ttyUSB0, then ttyUSB, ttyACM, ttyS in number
// order (S2 before S10) and ttyAMA. ttyS1 with type 0, ttyUSB7 without a device file and the
// console tty1 are left out.
TEST(SystemPortLister, ListsRealPortsByTheNamesOperatorsKnow)
{
    FakeTree t;
    t.node(QStringLiteral("ttyS0"), "4\n"); // a 16550A behind it
    t.node(QStringLiteral("ttyS1"), "0\n"); // an empty slot
    t.node(QStringLiteral("ttyS10"), "4\n");
    t.node(QStringLiteral("ttyS2"), "4\n");
    t.node(QStringLiteral("ttyUSB0")); // named by id below
    t.node(QStringLiteral("ttyUSB1"));
    t.node(QStringLiteral("ttyACM0"));
    t.node(QStringLiteral("ttyAMA0"));
    t.node(QStringLiteral("ttyUSB7"), nullptr, false); // unplugged: no device file
    t.node(QStringLiteral("tty1"));                    // a console, not a serial port
    t.byId(QStringLiteral("usb-FTDI_FT232R_A1B2C3-if00-port0"), QStringLiteral("ttyUSB0"));

    // The lister is given the dev and sys roots to read instead of the machine's.
    const QStringList ports = SystemPortLister({t.dev(), t.sys()}).ports();
    const QStringList expected = {
        t.dev() + QStringLiteral("/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0"),
        t.path(QStringLiteral("ttyUSB1")),
        t.path(QStringLiteral("ttyACM0")),
        t.path(QStringLiteral("ttyS0")),
        t.path(QStringLiteral("ttyS2")),
        t.path(QStringLiteral("ttyS10")),
        t.path(QStringLiteral("ttyAMA0")),
    };
    EXPECT_EQ(ports, expected);
}

TEST(SystemPortLister, NoPortsGiveAnEmptyList)
{
    FakeTree t;
    // A ttyS of type 0 alone gives no ports, and roots that do not exist give an empty list, not a
    // failure.
    t.node(QStringLiteral("ttyS0"), "0");
    EXPECT_TRUE(SystemPortLister({t.dev(), t.sys()}).ports().isEmpty());
    EXPECT_TRUE(
        SystemPortLister({QStringLiteral("/nonexistent/dev"), QStringLiteral("/nonexistent/sys")})
            .ports()
            .isEmpty());
}

TEST(PortListEnvironment, ParsesPathsSeparatedByColons)
{
    struct Row
    {
        const char* value;
        QStringList expected;
    };
    // Entries are trimmed, empty ones are dropped and a repeated path is kept once, at its first
    // place.
    const Row rows[] = {
        {"", {}},
        {"/dev/pts/3", {"/dev/pts/3"}},
        {"/tmp/hlc20:/dev/ttyUSB0", {"/tmp/hlc20", "/dev/ttyUSB0"}},
        {" /tmp/a : :/tmp/b:/tmp/a:", {"/tmp/a", "/tmp/b"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(port_list::parseEnvironmentList(QString::fromUtf8(r.value)), r.expected)
            << r.value;
}

TEST(PortListEnvironment, SetVariableReplacesTheEnumeration)
{
    // A set variable lists exactly its paths. An empty one lists nothing, and an unset one
    // (nullopt) gives a SystemPortLister.
    EXPECT_EQ(port_list::makeLister(QStringLiteral("/tmp/sim-a:/tmp/sim-b"))->ports(),
              (QStringList{"/tmp/sim-a", "/tmp/sim-b"}));
    // Set but empty: no serial ports at all, not the machine's.
    EXPECT_TRUE(port_list::makeLister(QString())->ports().isEmpty());
    EXPECT_NE(dynamic_cast<SystemPortLister*>(port_list::makeLister(std::nullopt).get()), nullptr);
}

} // namespace
