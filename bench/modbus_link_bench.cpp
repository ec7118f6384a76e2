// "Read 4 holding registers from 100" against one libmodbus server, with
// HL20DLL and with libmodbus's own client in the same run, over loopback
// TCP and over a pseudo-terminal pair: requests per second, median and p99
// latency, and our figures as a ratio of libmodbus's.
//
//   modbus_link_bench [requests per client, default 20000] [blocks, default 500] [spread]
//
// All threads run on one CPU unless "spread" is given.

#include "hl20dll.h"
#include "libmodbus_server.h"
#include "one_cpu.h"
#include "peer_registers.h"
#include "pty_pair.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures
{
    std::vector<double> latenciesUs;
    double seconds = 0;
    size_t failures = 0;

    double requestsPerSecond() const { return latenciesUs.size() / seconds; }
    void add(const Figures& other)
    {
        latenciesUs.insert(latenciesUs.end(), other.latenciesUs.begin(), other.latenciesUs.end());
        seconds += other.seconds;
        failures += other.failures;
    }
    double percentile(double p) const
    {
        std::vector<double> sorted = latenciesUs;
        std::sort(sorted.begin(), sorted.end());
        const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()));
        return sorted[i];
    }
};

// One request: true when it delivered the expected registers.
using Request = std::function<bool()>;

void run(const Request& request, int count, Figures& into)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        const bool ok = request();
        const auto t1 = Clock::now();
        into.latenciesUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        into.failures += ok ? 0 : 1;
    }
    into.seconds += std::chrono::duration<double>(Clock::now() - start).count();
}

const std::vector<uint8_t> kExpected = registerBytes(3, 100, 4);

bool ourRead()
{
    uint8_t buffer[9];
    return MODBUS_Read03(1, 100, 4, buffer, sizeof buffer) == 8 &&
           std::equal(kExpected.begin(), kExpected.end(), buffer);
}

bool libmodbusRead(modbus_t* ctx)
{
    uint16_t regs[4];
    if (modbus_read_registers(ctx, 100, 4, regs) != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        if (regs[i] != holdingValue(100 + i))
            return false;
    return true;
}

double ratio(const Figures& ours, const Figures& theirs)
{
    return ours.requestsPerSecond() / theirs.requestsPerSecond();
}

void report(const char* link, const Figures& ours, const Figures& theirs,
            std::vector<double> partRatios)
{
    auto row = [](const char* who, const Figures& f) {
        std::printf("  %-10s %10.0f req/s   median %8.1f us   p99 %8.1f us   failures %zu\n", who,
                    f.requestsPerSecond(), f.percentile(0.5), f.percentile(0.99), f.failures);
    };
    std::printf("%s\n", link);
    row("HL20DLL", ours);
    row("libmodbus", theirs);
    std::printf("  ratio      %10.2fx req/s   median %8.2fx      p99 %8.2fx   (HL20DLL / "
                "libmodbus; above 1 is faster)\n",
                ratio(ours, theirs), theirs.percentile(0.5) / ours.percentile(0.5),
                theirs.percentile(0.99) / ours.percentile(0.99));
    std::printf("  req/s ratio of each fifth of the run:");
    for (double r : partRatios)
        std::printf(" %.2f", r);
    std::sort(partRatios.begin(), partRatios.end());
    std::printf("   median %.2fx\n\n", partRatios[partRatios.size() / 2]);
}

// Each client has a server of its own, so both stay connected and short
// blocks of requests alternate between them: a change in machine load hits
// both alike. The ratio is also given for each fifth of the run, as the
// load of a shared machine can still favour one side for a while.
void compare(const char* link, int count, int blocks, modbus_t* ctx)
{
    constexpr int kParts = 5;
    const int perBlock = std::max(1, count / blocks);
    Figures ours, theirs, warmUp;
    run(ourRead, count / 20, warmUp);
    run([ctx] { return libmodbusRead(ctx); }, count / 20, warmUp);
    std::vector<double> partRatios;
    for (int part = 0; part < kParts; ++part) {
        Figures ourPart, theirPart;
        for (int b = 0; b < std::max(1, blocks / kParts); ++b) {
            run(ourRead, perBlock, ourPart);
            run([ctx] { return libmodbusRead(ctx); }, perBlock, theirPart);
        }
        partRatios.push_back(ratio(ourPart, theirPart));
        ours.add(ourPart);
        theirs.add(theirPart);
    }
    report(link, ours, theirs, partRatios);
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

void benchTcp(int count, int blocks)
{
    auto ourServer = LibmodbusServer::tcp();
    auto theirServer = LibmodbusServer::tcp();
    DLL_SetIOTimeout(1000);
    if (TCP_Open(L"127.0.0.1", static_cast<uint32_t>(ourServer->port())) != 0)
        fail("TCP_Open failed");
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", theirServer->port());
    if (!ctx || modbus_connect(ctx) != 0)
        fail("libmodbus could not connect");
    compare("Modbus/TCP, loopback", count, blocks, ctx);
    modbus_close(ctx);
    modbus_free(ctx);
    TCP_Close();
}

void benchPty(int count, int blocks)
{
    PtyPair ourPty, theirPty;
    auto ourServer = LibmodbusServer::rtu(ourPty.master());
    auto theirServer = LibmodbusServer::rtu(theirPty.master());
    DLL_SetIOTimeout(1000);
    DLL_SetIOProtocol(0);
    if (COM_Open(ourPty.slavePathWide().c_str()) != 0 || COM_Setup(1, 1, 0, 0) != 0)
        fail("COM_Open failed");
    modbus_t* ctx = modbus_new_rtu(theirPty.slavePath().c_str(), 19200, 'N', 8, 1);
    if (!ctx || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0)
        fail("libmodbus could not open its pseudo-terminal");
    compare("RTU over a pseudo-terminal pair", count, blocks, ctx);
    modbus_close(ctx);
    modbus_free(ctx);
    COM_Close();
}

} // namespace

int main(int argc, char** argv)
{
    const int count = std::max(100, argc > 1 ? std::atoi(argv[1]) : 20000);
    const int blocks = std::clamp(argc > 2 ? std::atoi(argv[2]) : 500, 5, count);
    const bool spread = argc > 3 && std::string(argv[3]) == "spread";
    const int cpu = spread ? -1 : pinToOneCpu();
    std::printf("read 4 holding registers from 100: %d requests per client in %d alternating "
                "blocks, %s\n\n",
                count, blocks,
                cpu >= 0 ? ("all threads on CPU " + std::to_string(cpu)).c_str()
                         : "threads spread over the CPUs");
    benchTcp(count, blocks);
    benchPty(count, blocks);
    return 0;
}
