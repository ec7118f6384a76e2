// The link state on its own: gates, bus lock and dispatch with a transport
// the test controls, closes from other threads, and the transaction count
// of a fresh link state.

#include "hl20dll.h"
#include "modbus_master.h"
#include "scripted_peer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace hl20;
using namespace std::chrono_literals;

namespace {

constexpr auto kLimit = 30s; // generous: the machine may be loaded

// Holds every exchange until the test lets it go, and counts how many run
// at once. A cooperative one ends its exchange when interrupted; an
// uncooperative one keeps it running, to show that a close never waits.
class HeldTransport final : public Transport
{
public:
    explicit HeldTransport(bool cooperative = true) : m_cooperative(cooperative) {}

    int32_t exchange(const Request&, uint32_t, std::atomic<uint32_t>&) override
    {
        std::unique_lock lock(m_mutex);
        ++m_inside;
        ++m_started;
        m_mostInside = std::max(m_mostInside, m_inside);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_permits > 0 || (m_cooperative && m_interrupted); });
        --m_inside;
        if (m_permits > 0) {
            --m_permits;
            return 1;
        }
        return HL20_IO_ERROR;
    }
    void interrupt() override
    {
        std::lock_guard lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
    }
    void letGo(int count)
    {
        std::lock_guard lock(m_mutex);
        m_permits += count;
        m_changed.notify_all();
    }
    bool waitStarted(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, kLimit, [&] { return m_started >= count; });
    }
    int mostInside()
    {
        std::lock_guard lock(m_mutex);
        return m_mostInside;
    }

private:
    const bool m_cooperative;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_inside = 0, m_mostInside = 0, m_started = 0, m_permits = 0;
    bool m_interrupted = false;
};

bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

std::future<int32_t> readAsync(ModbusMaster& master)
{
    return std::async(std::launch::async, [&master] {
        uint8_t buffer[8];
        return master.read(kReadHoldingRegisters, 1, 0, 1, buffer, sizeof buffer);
    });
}

std::future<int32_t> writeAsync(ModbusMaster& master)
{
    return std::async(std::launch::async, [&master] { return master.write(1, 0, 1); });
}

} // namespace

TEST(Gate, ClosingWakesWaitersAndRefusesLaterOnes)
{
    Gate gate(1);
    ASSERT_TRUE(gate.acquire());
    auto waiter = std::async(std::launch::async, [&] { return gate.acquire(); });
    ASSERT_TRUE(eventually([&] { return gate.waiting() == 1; }));
    gate.close();
    EXPECT_FALSE(waiter.get());
    gate.release();
    EXPECT_FALSE(gate.acquire());
}

TEST(Dispatch, SixReadersOneOnTheBusFourAtTheBusLockOneAtTheGate)
{
    ModbusMaster master;
    auto transport = std::make_shared<HeldTransport>();
    const auto link = master.attach(transport);
    std::vector<std::future<int32_t>> readers;
    for (int i = 0; i < 6; ++i)
        readers.push_back(readAsync(master));

    ASSERT_TRUE(transport->waitStarted(1));
    ASSERT_TRUE(eventually([&] { return link->busLock.waiting() == 4; }));
    ASSERT_TRUE(eventually([&] { return link->readGate.waiting() == 1; }));

    transport->letGo(6);
    for (auto& r : readers)
        EXPECT_EQ(r.get(), 1);
    EXPECT_EQ(transport->mostInside(), 1) << "two exchanges overlapped on the bus";
}

TEST(Dispatch, WritersAndReadersHaveGatesOfTheirOwn)
{
    ModbusMaster master;
    auto transport = std::make_shared<HeldTransport>();
    const auto link = master.attach(transport);
    std::vector<std::future<int32_t>> requests;
    for (int i = 0; i < 6; ++i) {
        requests.push_back(readAsync(master));
        requests.push_back(writeAsync(master));
    }
    // Five of each past their gate: one on the bus, nine at the bus lock.
    ASSERT_TRUE(transport->waitStarted(1));
    ASSERT_TRUE(eventually([&] { return link->busLock.waiting() == 9; }));
    ASSERT_TRUE(eventually([&] { return link->readGate.waiting() == 1; }));
    ASSERT_TRUE(eventually([&] { return link->writeGate.waiting() == 1; }));
    transport->letGo(12);
    for (auto& r : requests)
        EXPECT_EQ(r.get(), 1);
}

// The program disconnects from its window thread while the poll thread is
// inside a request: the close neither frees what the waiters use nor waits
// for them, and each of them fails with HL20_IO_ERROR.
TEST(Dispatch, CloseFromAnotherThreadNeverWaitsForRequests)
{
    ModbusMaster master;
    auto transport = std::make_shared<HeldTransport>(/*cooperative=*/false);
    std::weak_ptr<LinkState> link = master.attach(transport);
    std::vector<std::future<int32_t>> requests;
    for (int i = 0; i < 6; ++i)
        requests.push_back(readAsync(master));
    requests.push_back(writeAsync(master));
    ASSERT_TRUE(transport->waitStarted(1));
    ASSERT_TRUE(eventually([&] {
        auto l = link.lock();
        return l->busLock.waiting() + l->readGate.waiting() == 6;
    }));

    EXPECT_EQ(master.debugClose(), 0); // returns while the exchange is still held
    EXPECT_EQ(master.read(kReadHoldingRegisters, 1, 0, 1, nullptr, 0), HL20_IO_ERROR);

    auto ready = [&] {
        return std::count_if(requests.begin(), requests.end(),
                             [](auto& r) { return r.wait_for(0s) == std::future_status::ready; });
    };
    ASSERT_TRUE(eventually([&] { return ready() == 6; }))
        << "every waiting request fails once the link is closed";
    int failed = 0;
    for (auto& r : requests)
        if (r.wait_for(0s) == std::future_status::ready && r.get() == HL20_IO_ERROR)
            ++failed;
    EXPECT_EQ(failed, 6);
    EXPECT_FALSE(link.expired()) << "the request on the bus still uses the link state";

    transport->letGo(1);
    ASSERT_TRUE(eventually([&] { return link.expired(); }))
        << "the last request to leave frees the link state";
}

TEST(Dispatch, ANewOpenDetachesTheLinkThatWasWaitedFor)
{
    ModbusMaster master;
    auto held = std::make_shared<HeldTransport>();
    const auto link = master.attach(held);
    auto first = readAsync(master);
    auto second = readAsync(master);
    ASSERT_TRUE(held->waitStarted(1));
    ASSERT_TRUE(eventually([&] { return link->busLock.waiting() == 1; }));
    EXPECT_EQ(master.debugOpen(), HL20_OPEN_OK);
    EXPECT_EQ(first.get(), HL20_IO_ERROR);
    EXPECT_EQ(second.get(), HL20_IO_ERROR);
    uint8_t buffer[2] = {0x55, 0x55};
    EXPECT_EQ(master.read(kReadHoldingRegisters, 1, 0, 1, buffer, sizeof buffer), 1);
}

TEST(TransactionCounter, FirstRequestCarriesOneAndEachNextOneMore)
{
    ModbusMaster master;
    master.setIoTimeout(30);
    auto peer = ScriptedPeer::tcp();
    ASSERT_EQ(master.tcpOpen(L"127.0.0.1", static_cast<uint32_t>(peer->port())), HL20_OPEN_OK);
    uint8_t buffer[8];
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(master.read(kReadHoldingRegisters, 1, 0, 1, buffer, sizeof buffer), HL20_TIMEOUT);
    // The count survives a close and an open.
    EXPECT_EQ(master.tcpClose(), 0);
    ASSERT_EQ(master.tcpOpen(L"127.0.0.1", static_cast<uint32_t>(peer->port())), HL20_OPEN_OK);
    EXPECT_EQ(master.write(1, 0, 0), HL20_TIMEOUT);
    ASSERT_TRUE(peer->waitForRequests(4));
    const auto requests = peer->requests();
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(tcpTransaction(requests[i]), i + 1);
}
