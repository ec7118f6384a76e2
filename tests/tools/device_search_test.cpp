// The device search over a link with controllers on made-up ports.
#include "bus_link.h"
#include "foundation/language.h"
#include "support/fake_clock.h"
#include "tools/device_search.h"
#include "tools/tools_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace tt = tools_text;

// A USB adapter name and a built-in port name; the search tries USB adapters first, which several
// expectations below rely on.
const QString kPortA = QStringLiteral("/dev/ttyUSB0");
const QString kPortB = QStringLiteral("/dev/ttyS0");

class DeviceSearchTest : public ::testing::Test
{
protected:
    // Language 1 gives the English texts compared below; one test switches to language 0.
    DeviceSearchTest() { language.setLanguage(1); }

    // Runs the search on the calling thread to its end, then returns the final snapshot.
    SearchSnapshot runSearch(
        const QStringList& ports, SearchOptions options = {},
        std::function<bool()> stop = [] { return false; })
    {
        search.run(ports, options, stop);
        return search.snapshot();
    }

    // Members are built in declaration order, so clock, link and language exist before the search
    // is built from them. Every silent request moves this clock by the time-out.
    FakeClock clock;
    BusLink link{&clock};
    CLanguage language;
    DeviceSearch search{link, clock, language};
};

TEST_F(DeviceSearchTest, FindsAControllerWithItsPortAddressAndSettings)
{
    // Port B at 9600 RTU (speed and protocol 0), address 5, type 17, firmware 260.
    link.add({kPortB, 0, 0, 5, 17, 260});
    language.setLanguage(0);
    const SearchSnapshot s = runSearch({kPortA, kPortB});
    ASSERT_EQ(s.devices.size(), 1u);
    const FoundDevice& d = s.devices[0];
    // The fields are port, firmware, address, setting index and time-out; 250 ms is the default
    // time-out.
    EXPECT_EQ(d, (FoundDevice{kPortB, 260, 5, 0, 250}));
    EXPECT_EQ(search_text::name(d, language), QStringLiteral("ХЛК-20 вер.260"));
    EXPECT_EQ(search_text::settings(d, language), QStringLiteral("9600 8 Нет 2 250 RTU"));
    EXPECT_FALSE(s.running);
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(s.status, language.text(tt::kSearchDone));
    // Every address of every port at all four settings, twice where silent.
    EXPECT_EQ(link.requestedAddresses().size(), size_t(2 * 4 * 2 * 247 - 1));
    // The last port is closed when the search ends.
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceSearchTest, EachLineSettingFindsOnlyTheControllerThatSpeaksIt)
{
    // One controller per setting, on one port, at different addresses.
    link.add({kPortA, 0, 0, 1});   // 9600 RTU
    // Speed index 1 is 19200 and protocol 1 is ASCII, as BusLink reads them.
    link.add({kPortA, 1, 0, 247}); // 19200 RTU
    link.add({kPortA, 0, 1, 5});   // 9600 ASCII
    link.add({kPortA, 1, 1, 100}); // 19200 ASCII
    const SearchSnapshot s = runSearch({kPortA});
    // Devices come in setting order: 9600 RTU, 19200 RTU, 9600 ASCII, 19200 ASCII. ASCII settings
    // show 7 data bits.
    ASSERT_EQ(s.devices.size(), 4u);
    const QStringList texts = {"9600 8 No 2 250 RTU", "19200 8 No 2 250 RTU",
                               "9600 7 No 2 250 ASCII", "19200 7 No 2 250 ASCII"};
    const int addresses[] = {1, 247, 5, 100};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.devices[size_t(i)].address, addresses[i]);
        EXPECT_EQ(search_text::settings(s.devices[size_t(i)], language), texts[i]);
    }
}

TEST_F(DeviceSearchTest, AnswersThatAreNotAControllerAndTheOneRetry)
{
    struct Row
    {
        const char* what;
        int type;
        int silentRequests;
        bool listed;
        size_t requestsAtAddress; // at the controller's setting
        int answerBytes = 4;
    };
    // Any answer ends the tries at an address. A time-out or a short answer gets one more try, so
    // a controller silent twice is lost.
    const Row rows[] = {
        {"controller", 17, 0, true, 1},
        {"another device", 16, 0, false, 1}, // an answer: no retry
        {"silent once, answers the retry", 17, 1, true, 2},
        {"silent twice", 17, 2, false, 2},
        // Only the type came back: a failed read, tried once more.
        {"short answer", 17, 0, false, 2, 2},
    };
    for (const Row& r : rows) {
        FakeClock clock;
        BusLink link(&clock);
        link.add({kPortA, 0, 0, 9, r.type, 3, r.answerBytes});
        link.silence(9, r.silentRequests);
        DeviceSearch search(link, clock, language);
        SearchOptions o;
        // Addresses 1 to 10 keep each row short.
        o.lastAddress = 10;
        search.run({kPortA}, o, [] { return false; });
        EXPECT_EQ(search.snapshot().devices.size(), r.listed ? 1u : 0u) << r.what;
        // The other three settings hear nothing at 9: two requests each.
        const std::vector<uint32_t> asked = link.requestedAddresses();
        const size_t atNine = size_t(std::count(asked.begin(), asked.end(), 9u));
        // For example, silent once: 2 requests at the controller's setting plus 3 × 2 elsewhere
        // makes 8.
        EXPECT_EQ(atNine, r.requestsAtAddress + 3 * 2) << r.what;
    }
}

TEST_F(DeviceSearchTest, PortsThatFailCostNothingOrAPause)
{
    // A refused open sends no request and costs no time. A refused setup costs a 2000 ms pause on
    // the fake clock at each of the four settings.
    link.refuseOpen(kPortA);
    link.refuseSetup(kPortB);
    std::vector<QString> statuses;
    search.setNotifier([&] { statuses.push_back(search.snapshot().status); });
    const SearchSnapshot s = runSearch({kPortA, kPortB});
    EXPECT_TRUE(link.requestedAddresses().empty());
    // Only the refused settings cost time: 2000 ms at each of four settings.
    EXPECT_EQ(clock.sleptMs(), 4u * 2000u);
    // No port reached an address scan, so there are no steps to count.
    EXPECT_EQ(s.progress.stepsTotal, 0);
    // The status shown while port B's setup fails is built from its pieces: opening, the port
    // name, configuring, then the failure.
    const QString refused = language.text(tt::kOpening) + " " + kPortB + "..." +
                            language.text(tt::kOpenedConfiguring) + language.text(tt::kSetupFailed);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), refused), statuses.end());
}

TEST_F(DeviceSearchTest, APortThisUserMayNotOpenIsExplainedOnceAtTheEnd)
{
    // Root opens every device, so the rights are the test's to give.
    SearchOptions options;
    // The hook decides which port is denied, so the result does not depend on the user running the
    // test.
    options.portAccess = [](const QString& port) {
        PortAccess a;
        a.devicePath = port;
        a.group = QStringLiteral("dialout");
        a.denied = port == kPortA;
        return a;
    };
    link.refuseOpen(kPortA);
    link.refuseOpen(kPortB);
    const SearchSnapshot s = runSearch({kPortA, kPortB}, options);
    // Four refused opens of port A, one at each setting, still give a single note. Port B, not
    // denied, adds none.
    EXPECT_EQ(s.accessNote, portAccessNote(language, options.portAccess(kPortA)).trimmed())
        << "one note for the denied port, at four line settings; none for the missing one";
    EXPECT_TRUE(s.accessNote.contains(QStringLiteral("usermod")));
    // A search over port B alone leaves no note, so nothing is carried over from the search
    // before.
    EXPECT_TRUE(runSearch({kPortB}, options).accessNote.isEmpty()) << "a new search starts clean";
}

TEST_F(DeviceSearchTest, StopAtFirstEndsWithTheFirstController)
{
    // Address 1 at 9600 RTU and address 3 at 9600 ASCII; the RTU one is met first.
    link.add({kPortA, 0, 0, 1});
    link.add({kPortA, 0, 1, 3});
    SearchOptions o;
    o.stopAtFirst = true;
    const SearchSnapshot s = runSearch({kPortA, kPortB}, o);
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].address, 1);
    // Exactly one request: address 1 answers at the first setting on the first port, and the
    // search ends.
    EXPECT_EQ(link.requestedAddresses(), std::vector<uint32_t>{1});
    EXPECT_EQ(s.status, language.text(tt::kSearchDone));
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceSearchTest, USBAdaptersAreTriedBeforeBuiltInPorts)
{
    // A temporary folder laid out like /dev, holding a node and a by-id link to it.
    QTemporaryDir dev;
    // A by-id name and the node it leads to: the node is tried once, by name.
    const QString node = dev.filePath("ttyUSB3");
    QFile(node).open(QIODevice::WriteOnly);
    QDir(dev.path()).mkpath("serial/by-id");
    const QString byId = dev.filePath("serial/by-id/usb-FTDI_A1-if00-port0");
    QFile::link(node, byId);
    struct Row
    {
        const char* what;
        QStringList given;
        QStringList tried;
    };
    // The order is USB, then ACM, then AMA, then built-in ports; ports of one kind keep their
    // given order. A pseudo-terminal path comes before built-in ports. A node is dropped when a
    // by-id name leads to it, and repeated names are kept once.
    const Row rows[] = {
        {"built-in first in the list",
         {"/dev/ttyS0", "/dev/ttyAMA0", "/dev/ttyACM0", "/dev/ttyUSB1"},
         {"/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyAMA0", "/dev/ttyS0"}},
        {"a simulator's pseudo-terminal before built-in ports",
         {"/dev/ttyS1", "/tmp/hlc20-sim-pty", "/dev/ttyS0"},
         {"/tmp/hlc20-sim-pty", "/dev/ttyS1", "/dev/ttyS0"}},
        {"by-id before its node, which is dropped",
         {"/dev/ttyS0", node, byId},
         {byId, "/dev/ttyS0"}},
        {"a port typed twice", {"/dev/ttyUSB1", "/dev/ttyUSB1"}, {"/dev/ttyUSB1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(searchOrder(row.given), row.tried);
    }
    // And the search itself goes that way: the adapter's controller is
    // reached first when the search stops at the first one.
    link.add({"/dev/ttyUSB1", 0, 0, 1});
    SearchOptions o;
    o.stopAtFirst = true;
    const SearchSnapshot s = runSearch({"/dev/ttyS0", "/dev/ttyUSB1"}, o);
    // Port ttyS0 is never opened: the controller on ttyUSB1 ends the search first.
    EXPECT_EQ(link.opened(), QStringList{"/dev/ttyUSB1"});
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.status, language.text(tt::kSearchDone));
}

TEST_F(DeviceSearchTest, WorstCaseCountsEverySilentAddress)
{
    // Worst case is 4 settings × ports × addresses × attempts × time-out. For 3 ports that is 4 ×
    // 3 × 247 × 2 × 250 = 1,482,000 ms; with one port, 10 addresses and one attempt it is 10,000
    // ms; with no ports it is 0.
    SearchOptions o; // 247 addresses, two attempts of 250 ms
    EXPECT_EQ(worstCaseMs(3, o), int64_t(4) * 3 * 247 * 2 * 250);
    o.lastAddress = 10;
    o.attempts = 1;
    EXPECT_EQ(worstCaseMs(1, o), int64_t(4) * 10 * 250);
    EXPECT_EQ(worstCaseMs(0, o), 0);
}

TEST_F(DeviceSearchTest, AStoppedSearchDoesNotSayComplete)
{
    struct Row
    {
        const char* what;
        bool controller;
        unsigned status;
    };
    const Row rows[] = {
        {"nothing found", false, tt::kSearchStoppedNothing},
        {"one found before the stop", true, tt::kSearchStoppedFound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        BusLink bus{&clock};
        if (row.controller)
            bus.add({kPortA, 0, 0, 2});
        DeviceSearch stopped{bus, clock, language};
        // The stop answers true once 19 requests have gone out, partway through the first
        // setting's scan.
        stopped.run({kPortA}, {}, [&] { return bus.requestedAddresses().size() >= 19; });
        // The status after a stop depends on whether anything was found.
        EXPECT_EQ(stopped.snapshot().status, language.text(row.status));
        EXPECT_EQ(stopped.snapshot().devices.size(), row.controller ? 1u : 0u);
    }
}

TEST_F(DeviceSearchTest, StopDuringTheAddressScanKeepsTheRows)
{
    link.add({kPortA, 0, 0, 2});
    const SearchSnapshot s =
        runSearch({kPortA}, {}, [&] { return link.requestedAddresses().size() >= 19; });
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.status, language.text(tt::kSearchStoppedFound));
    EXPECT_TRUE(s.finished);
    EXPECT_EQ(link.requestedAddresses().size(), 19u); // addresses 1..10, 2 answering at once
    EXPECT_FALSE(link.isOpen());
}

TEST_F(DeviceSearchTest, StopIsHeardDuringThePauseAfterARefusedPort)
{
    link.refuseSetup(kPortA);
    int asked = 0;
    // The stop answers true from its fourth call. The refused setup's 2000 ms pause must end
    // early, so the stop is heard within it.
    runSearch({kPortA}, {}, [&] { return ++asked > 3; });
    EXPECT_LT(clock.sleptMs(), 2000u);
}

TEST_F(DeviceSearchTest, TimeLeftFollowsTheMeasuredPace)
{
    // Every silent address costs two time-outs of 250 ms on the fake clock.
    std::vector<SearchProgress> seen;
    search.setNotifier([&] { seen.push_back(search.snapshot().progress); });
    SearchOptions o;
    o.lastAddress = 10;
    runSearch({kPortA, kPortB}, o);
    // 4 settings × 2 ports × 10 addresses = 80 steps. Each silent step costs 2 × 250 = 500 ms, so
    // after 20 steps 60 × 500 = 30,000 ms remain.
    const int64_t total = 4 * 2 * 10;
    bool checked = false;
    for (const SearchProgress& p : seen) {
        EXPECT_EQ(p.stepsTotal, total);
        // Before any step there is no pace to measure and no figure.
        if (p.stepsDone == 0) {
            EXPECT_FALSE(p.msLeft);
            continue;
        }
        ASSERT_TRUE(p.msLeft);
        if (p.msLeft && p.stepsDone < total) {
            EXPECT_EQ(*p.msLeft, (total - p.stepsDone) * 500);
            checked = true;
        }
    }
    EXPECT_TRUE(checked);
    const SearchProgress& last = seen.back();
    EXPECT_EQ(last.stepsDone, total);
    // The last progress covers every step of both ports.
    EXPECT_EQ(last.portCount, 2);
}

// A controller at the first address answers at once; the figure waits for
// a silent address, or it would promise the whole search in no time.
TEST_F(DeviceSearchTest, TimeLeftIsPacedBySilentAddressesOnly)
{
    link.add({kPortA, 0, 0, 1});
    link.add({kPortA, 0, 0, 5, 16}); // answers, but is not a controller
    std::vector<SearchProgress> seen;
    search.setNotifier([&] { seen.push_back(search.snapshot().progress); });
    SearchOptions o;
    o.lastAddress = 10;
    runSearch({kPortA}, o);
    // One port: 4 settings × 10 addresses = 40 steps.
    const int64_t total = 4 * 10;
    bool checked = false;
    for (const SearchProgress& p : seen) {
        // Steps 0 and 1 give no figure, because address 1 answered without costing time. From
        // there on each remaining step is reckoned at the silent pace of 500 ms, although address
        // 5 answers quickly.
        if (p.stepsDone < 2 || p.stepsDone == total) {
            EXPECT_EQ(p.msLeft.has_value(), p.stepsDone == total) << p.stepsDone;
            continue;
        }
        ASSERT_TRUE(p.msLeft) << p.stepsDone;
        EXPECT_EQ(*p.msLeft, (total - p.stepsDone) * 500) << p.stepsDone;
        checked = true;
    }
    EXPECT_TRUE(checked);
}

TEST_F(DeviceSearchTest, RunsOnItsWorkerAndLeavesNoThread)
{
    // The controller uses the last setting, 19200 ASCII, so the worker goes through all four
    // settings.
    link.add({kPortA, 1, 1, 2, 17, 7});
    SearchOptions o;
    o.lastAddress = 3;
    // start returns once the worker is running; join waits for it to end, and afterwards no thread
    // is left.
    ASSERT_TRUE(search.start({kPortA}, o));
    search.join();
    EXPECT_FALSE(search.running());
    EXPECT_FALSE(search.hasThread());
    const SearchSnapshot s = search.snapshot();
    ASSERT_EQ(s.devices.size(), 1u);
    EXPECT_EQ(s.devices[0].firmware, 7);
    // A second search starts afresh.
    ASSERT_TRUE(search.start({kPortB}, o));
    search.join();
    // The second search over port B finds nothing, so the first search's device is not kept.
    EXPECT_TRUE(search.snapshot().devices.empty());
}

TEST(SearchText, DurationInMinutesAndSeconds)
{
    CLanguage en;
    en.setLanguage(1);
    EXPECT_EQ(search_text::duration(0, en), "0 min 0 s");
    EXPECT_EQ(search_text::duration(1, en), "0 min 1 s");
    // 494,000 ms is 494 s, shown as 8 min 14 s; under a minute still shows "0 min".
    EXPECT_EQ(search_text::duration(494000, en), "8 min 14 s");
}

} // namespace
