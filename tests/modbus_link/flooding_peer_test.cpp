// A Modbus/TCP peer that sends garbage without pause: the request gives the
// connection up as soon as no answer can come of it, instead of reading the
// flood until its time-out, so the polling thread stays nearly idle.

#include "framing_link.h"
#include "hl20dll.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Accepts one connection at a time on a loopback port and writes garbage
// into it as fast as the connection takes it, until the client goes.
class FloodingPeer
{
public:
    FloodingPeer()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::listen(m_listen, 4) == 0 &&
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &size) == 0)
            m_port = ntohs(a.sin_port);
        if (::pipe2(m_stop, O_CLOEXEC) == 0)
            m_thread = std::thread([this] { run(); });
    }
    ~FloodingPeer()
    {
        if (m_thread.joinable()) {
            [[maybe_unused]] const ssize_t n = ::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        ::close(m_stop[0]);
        ::close(m_stop[1]);
        ::close(m_listen);
    }

    int port() const { return m_port; }
    int connections() const { return m_connections.load(); }

private:
    // Waits for `events` on `fd` or the stop; false on the stop.
    bool wait(int fd, short events) const
    {
        pollfd fds[2] = {{fd, events, 0}, {m_stop[0], POLLIN, 0}};
        return ::poll(fds, 2, -1) > 0 && fds[1].revents == 0;
    }

    void run()
    {
        // Byte values that no frame of ours ever starts with, a frame
        // header claiming a long frame included.
        std::vector<unsigned char> garbage(4096);
        for (size_t i = 0; i < garbage.size(); ++i)
            garbage[i] = static_cast<unsigned char>(i * 131 + 7);
        while (wait(m_listen, POLLIN)) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                continue;
            ++m_connections;
            for (;;) {
                const ssize_t n = ::send(fd, garbage.data(), garbage.size(), MSG_NOSIGNAL);
                if (n >= 0 || errno == EINTR)
                    continue;
                if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait(fd, POLLOUT))
                    continue;
                break; // the client went, or the peer is being stopped
            }
            ::close(fd);
        }
    }

    int m_listen = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

double threadCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

TEST(FloodingPeer, DropsTheConnectionInsteadOfReadingTheFloodUntilTheTimeOut)
{
    FloodingPeer peer;
    ASSERT_NE(peer.port(), 0);
    FramingLink link;
    ASSERT_EQ(link.openTcp(peer.port()), HL20_OPEN_OK);
    // Each request may wait this long for its answer; the run lasts longer.
    DLL_SetIOTimeout(400);
    struct RestoreTimeout
    {
        ~RestoreTimeout() { DLL_SetIOTimeout(100); }
    } restore;
    // What the poll thread does between re-opens of a broken link.
    constexpr auto kBackOff = 100ms;
    constexpr auto kRun = 800ms;

    const auto start = std::chrono::steady_clock::now();
    const double cpuBefore = threadCpuSeconds();
    int dropped = 0;
    int requests = 0;
    while (std::chrono::steady_clock::now() - start < kRun) {
        uint8_t buffer[64];
        const int32_t r = MODBUS_Read03(1, 100, 4, buffer, sizeof buffer);
        ++requests;
        ASSERT_LT(r, 0) << "garbage read as an answer";
        if (r == HL20_NOT_OPEN) {
            ++dropped;
            EXPECT_EQ(TCP_IsOpen(), 0) << "a dropped connection is closed";
            std::this_thread::sleep_for(kBackOff);
            ASSERT_EQ(link.openTcp(peer.port()), HL20_OPEN_OK);
        }
    }
    const double cpu = threadCpuSeconds() - cpuBefore;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(dropped, requests) << "every request found the flood and gave the connection up";
    EXPECT_GE(peer.connections(), 2);
    EXPECT_LT(cpu, wall / 4) << "the requesting thread used " << cpu << " s of CPU in " << wall
                             << " s";
}
