// hlc20-sim as a running program, driven by masters it did not write: mbpoll,
// pymodbus and a libmodbus client, over TCP and its pseudo-terminal.

#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// status stays -1 when the command could not be started or did not exit normally.
struct ToolResult
{
    int status = -1;
    std::string output;
};

// Runs a shell command line, output and errors together.
ToolResult runTool(const std::string& command)
{
    ToolResult r;
    // popen runs the line through the shell, so the appended "2>&1" merges standard error into the
    // captured output.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int status = pclose(p);
    // Only a normal exit yields a status; a death by signal is reported as -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The registers mbpoll printed, "[1]: \t16" lines in order.
std::vector<int> mbpollValues(const std::string& output)
{
    std::vector<int> values;
    size_t at = 0;
    // Each value follows the "]: \t" marker, so "[1]: \t16\n[2]: \t3" gives {16, 3}. Output
    // without the marker gives an empty vector, which tests use to mean "no answer".
    while ((at = output.find("]: \t", at)) != std::string::npos) {
        at += 4;
        values.push_back(std::atoi(output.c_str() + at));
    }
    return values;
}

std::string mbpoll(const std::string& args)
{
    // timeout bounds an mbpoll that hangs, at 60 s. The exit status is dropped, and callers judge
    // only the printed values.
    return runTool(std::string("timeout 60 ") + MBPOLL_PATH + " " + args).output;
}

// A libmodbus master; frees itself.
class Master
{
public:
    // The master always connects to the loopback address; only the port varies.
    static Master tcp(int port) { return Master(modbus_new_tcp("127.0.0.1", port)); }
    static Master rtu(const std::string& path, int stopBits = 2)
    {
        // The master uses 9600 baud, no parity and 8 data bits, and only the stop bits can change.
        // Its default of 2 matches the simulator's default line.
        return Master(modbus_new_rtu(path.c_str(), 9600, 'N', 8, stopBits));
    }
    // The move constructor nulls the source, so the moved-from object frees nothing in its
    // destructor. Declaring it also removes copying, which keeps one owner per context, as
    // std::vector<Master> needs.
    Master(Master&& o) noexcept : m_ctx(o.m_ctx) { o.m_ctx = nullptr; }
    ~Master()
    {
        if (m_ctx) {
            modbus_close(m_ctx);
            modbus_free(m_ctx);
        }
    }
    // Returns false when modbus_new_* failed and left no context. The slave and the time-out are
    // set before connecting, so the first request already uses them.
    bool connect(int slave = 1, int timeoutMs = 1000)
    {
        if (!m_ctx)
            return false;
        modbus_set_slave(m_ctx, slave);
        setTimeout(timeoutMs);
        return modbus_connect(m_ctx) == 0;
    }
    // libmodbus takes seconds and microseconds, so 1500 ms becomes 1 s and 500000 µs.
    void setTimeout(int ms) { modbus_set_response_timeout(m_ctx, ms / 1000, (ms % 1000) * 1000); }
    void setSlave(int slave) { modbus_set_slave(m_ctx, slave); }
    // The registers, or the errno of the failure (a Modbus exception is
    // MODBUS_ENOBASE + its code).
    std::pair<std::vector<uint16_t>, int> read(int first, int count)
    {
        std::vector<uint16_t> v(static_cast<size_t>(count));
        // errno is saved before modbus_flush can change it. Flushing drops any late or partial
        // answer still in the line, so the next request cannot read it as its own.
        if (modbus_read_registers(m_ctx, first, count, v.data()) != count) {
            const int e = errno;
            modbus_flush(m_ctx);
            return {{}, e};
        }
        return {v, 0};
    }
    int write(int reg, int value)
    {
        // Returns 0 on success, otherwise the errno of the failure, with the same flush as read.
        if (modbus_write_register(m_ctx, reg, uint16_t(value)) == 1)
            return 0;
        const int e = errno;
        modbus_flush(m_ctx);
        return e;
    }

private:
    explicit Master(modbus_t* ctx) : m_ctx(ctx) {}
    modbus_t* m_ctx;
};

int exceptionErrno(int code)
{
    // libmodbus reports Modbus exception code N as errno MODBUS_ENOBASE + N, so tests compare
    // against this value.
    return MODBUS_ENOBASE + code;
}

// Waits for `done` up to `limit`, trying again shortly after each failure.
template <class F> bool eventually(std::chrono::milliseconds limit, F done)
{
    // The condition is polled every 10 ms until the deadline. A condition that blocks on its own,
    // such as a master read with a long time-out, can push the total past the limit.
    const auto deadline = SteadyClock::now() + limit;
    while (SteadyClock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A running simulator on `transport` with `args` on its command line; null,
// with the reason added to the test's failures, when it did not start.
std::unique_ptr<SimProcess> startedSim(SimProcess::Transport transport,
                                       const std::vector<std::string>& args = {})
{
    auto sim = std::make_unique<SimProcess>();
    std::string error;
    if (!sim->start(transport, args, &error)) {
        // ADD_FAILURE records the failure but lets the caller continue, so each test follows this
        // call with ASSERT_TRUE on the result.
        ADD_FAILURE() << "hlc20-sim did not start: " << error;
        return nullptr;
    }
    return sim;
}

int connectTcp(int port)
{
    // Returns a connected socket or -1. A socket that fails to connect is closed before returning.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

int connectUnix(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // snprintf truncates a path longer than sun_path rather than overflowing it.
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        return fd;
    if (fd >= 0)
        close(fd);
    return -1;
}

// Everything `fd` delivers within `window`, or up to the first line end.
std::string collect(int fd, std::chrono::milliseconds window, bool oneLine = false)
{
    // Polls in 20 ms slices, so the window and the one-line condition are checked often. The loop
    // ends early on end of file or a read error. With oneLine it can return bytes past the first
    // newline when they arrived in the same read.
    std::string got;
    const auto end = SteadyClock::now() + window;
    while (SteadyClock::now() < end && !(oneLine && got.find('\n') != std::string::npos)) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, size_t(n));
    }
    return got;
}

uint16_t crc16(const std::string& bytes)
{
    // This is the Modbus RTU CRC: it starts at 0xFFFF and uses the reflected polynomial 0xA001,
    // bit by bit.
    uint16_t crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= uint8_t(c);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

std::string withCrc(std::string frame)
{
    const uint16_t crc = crc16(frame);
    // RTU frames carry the CRC low byte first.
    frame += char(crc & 0xFF);
    frame += char(crc >> 8);
    return frame;
}

// Sends bursts of control commands on `fd` and never reads their answers,
// reading the identification through `master` after each burst: the master
// must be answered every time. True once the simulator hung up on `fd`.
bool floodUnread(int fd, Master& master, int bursts)
{
    std::string burst;
    // One burst is 200 "status" lines, 1400 bytes in all.
    for (int i = 0; i < 200; ++i)
        burst += "status\n";
    for (int b = 0; b < bursts; ++b) {
        size_t sent = 0;
        while (sent < burst.size()) {
            const ssize_t n =
                send(fd, burst.data() + sent, burst.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += size_t(n);
                continue;
            }
            if (errno == EPIPE || errno == ECONNRESET)
                return true;
            // The simulator takes no more commands for now; the master
            // shows whether it still serves the line.
            pollfd p{fd, POLLOUT, 0};
            // If no room opens within 50 ms, the rest of the burst is abandoned and the master
            // check runs anyway.
            if (poll(&p, 1, 50) <= 0)
                break;
        }
        // The identification read after each burst shows that the Modbus side kept working while
        // the control side was flooded.
        const auto [values, error] = master.read(0, 2);
        if (error != 0) {
            ADD_FAILURE() << "the master was not answered after burst " << b << ": "
                          << modbus_strerror(error);
            return false;
        }
    }
    // Reached when every burst went out without a hang-up, or after a failed master read, which is
    // also recorded as a test failure.
    return false;
}

// hlc20-sim on a free TCP port (and on its pseudo-terminal when the options
// ask for one), its standard input a socket the test writes, its standard
// output a pipe the test stops reading after "ready" and its standard error
// another pipe.
class UnreadSim
{
public:
    ~UnreadSim()
    {
        // SIGKILL followed by waitpid ends the child and reaps it, so no zombie remains, whatever
        // state the test left it in.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_in, m_out, m_err})
            if (fd >= 0)
                close(fd);
    }
    bool start(std::vector<std::string> extraArgs = {})
    {
        int in[2], out[2], err[2];
        // Standard input is a socket pair rather than a pipe, so floodUnread can use send() with
        // MSG_NOSIGNAL and MSG_DONTWAIT on it. All ends are close-on-exec, and dup2 gives the
        // child copies without that flag.
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 ||
            pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            return false;
        // "--tcp 0" leaves the port choice to the system; the simulator reports the port it got on
        // its "tcp-port" line.
        std::vector<std::string> args = {SimProcess::executablePath(), "--tcp", "0"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        // argv is built before fork, so the child only calls prctl, dup2, execv and _exit.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            // The parent-death signal kills the simulator if the test process dies. The getppid
            // check covers a parent that died before prctl took effect.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            dup2(in[1], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // The parent closes the child's ends, so only the simulator holds them.
        close(in[1]);
        close(out[1]);
        close(err[1]);
        m_in = in[0];
        m_out = out[0];
        m_err = err[0];
        // Standard error is made non-blocking so errors() returns what is there instead of waiting
        // for more.
        fcntl(m_err, F_SETFL, O_NONBLOCK);
        std::string said;
        // The wait's own result is ignored; start succeeds only if a TCP port was parsed from what
        // was said within 15 s.
        eventually(15s, [&] {
            said += collect(m_out, 50ms);
            return said.find("ready\n") != std::string::npos;
        });
        const size_t at = said.find("tcp-port ");
        // "tcp-port " is 9 characters, so atoi reads the number that follows. The port is 0 when
        // the line never came, which fails start.
        m_tcpPort = at == std::string::npos ? 0 : std::atoi(said.c_str() + at + 9);
        if (const size_t pty = said.find("pty-path "); pty != std::string::npos)
            m_ptyPath = said.substr(pty + 9, said.find('\n', pty) - pty - 9);
        return m_pid > 0 && m_tcpPort > 0;
    }
    int tcpPort() const { return m_tcpPort; }
    const std::string& ptyPath() const { return m_ptyPath; }
    int input() const { return m_in; }
    // Standard error so far.
    const std::string& errors()
    {
        char buf[512];
        ssize_t n;
        // Reads drain the pipe, so everything is kept in m_errors and each call returns all
        // standard error seen so far.
        while ((n = ::read(m_err, buf, sizeof buf)) > 0)
            m_errors.append(buf, size_t(n));
        return m_errors;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    int m_tcpPort = 0;
    std::string m_ptyPath;
    std::string m_errors;
};

size_t occurrences(const std::string& text, const std::string& word)
{
    size_t count = 0;
    // The search restarts one character past each match, so overlapping matches are counted too.
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        ++count;
    return count;
}

// The master's end of the simulator's pseudo-terminal, raw at 9600 baud and
// two stop bits (the device's defaults); -1 when it does not open.
int openLine(const std::string& path)
{
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal.
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    termios t{};
    tcgetattr(fd, &t);
    // Raw mode turns off line editing and translation, so binary RTU frames pass unchanged. The
    // results of tcgetattr and tcsetattr are not checked.
    cfmakeraw(&t);
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    t.c_cflag |= CSTOPB;
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

// The bytes of one answer as they arrive, each with the moment it was read.
struct Arrival
{
    std::string bytes;
    // This holds one time stamp per byte, parallel to bytes; all bytes from a single read share
    // the same stamp.
    std::vector<SteadyClock::time_point> at;
};

// Reads `fd` until `count` bytes are in or nothing came for `quiet`.
Arrival receive(int fd, size_t count, std::chrono::milliseconds quiet)
{
    Arrival a;
    // Each read asks for at most the bytes still missing, so nothing beyond count is consumed. The
    // quiet limit restarts with every poll, so the total can exceed it.
    while (a.bytes.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, int(quiet.count())) <= 0)
            break;
        char buf[512];
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - a.bytes.size()));
        if (n <= 0)
            break;
        a.bytes.append(buf, size_t(n));
        a.at.insert(a.at.end(), size_t(n), SteadyClock::now());
    }
    return a;
}

std::filesystem::path scratchDir()
{
    // The process id in the name keeps concurrent test runs apart; create_directories accepts a
    // directory that already exists.
    auto dir =
        std::filesystem::temp_directory_path() / ("hlc20-sim-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(SimWire, MbpollReadsTheIdentificationOverTcpAndRtu)
{
    for (const auto transport : {SimProcess::Transport::Tcp, SimProcess::Transport::PtyRtu}) {
        const auto sim = startedSim(transport);
        ASSERT_TRUE(sim);
        // mbpoll counts registers from 1.
        const std::string out =
            transport == SimProcess::Transport::Tcp
                ? mbpoll("-m tcp -p " + std::to_string(sim->tcpPort()) +
                         " -o 5 -a 1 -r 1 -c 2 -1 127.0.0.1")
                : mbpoll("-m rtu -b 9600 -s 2 -P none -o 5 -a 1 -r 1 -c 2 -1 " + sim->ptyPath());
        // mbpoll's registers 1 and 2 are addresses 0 and 1. They read {16, 3} here, where 3 is the
        // default firmware; AnswersOnlyItsOwnAddress shows the second value following --firmware.
        EXPECT_EQ(mbpollValues(out), (std::vector<int>{16, 3})) << out;
        // stop() gives the simulator's exit status, and 0 means it quit cleanly.
        EXPECT_EQ(sim->stop(), 0) << "a clean quit";
    }
}

TEST(SimWire, OnlyMatchingLineSettingsAreAnswered)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> device;
        std::string master;
        bool answered;
    };
    // Only exactly matching baud rate and stop bits are answered; mbpoll's -s sets the stop bits.
    const Case cases[] = {
        {"same settings", {}, "-b 9600 -s 2", true},
        {"one stop bit", {}, "-b 9600 -s 1", false},
        {"faster", {}, "-b 19200 -s 2", false},
        {"device at 19200 1 stop bit",
         {"--baud", "19200", "--stop-bits", "1"},
         "-b 19200 -s 1",
         true},
        {"device at 19200, master at 9600",
         {"--baud", "19200", "--stop-bits", "1"},
         "-b 9600 -s 1",
         false},
    };
    for (const Case& c : cases) {
        const auto sim = startedSim(SimProcess::Transport::PtyRtu, c.device);
        ASSERT_TRUE(sim);
        // A long time-out where an answer is due, so a loaded machine is no
        // reason to miss it.
        const std::string timeout = c.answered ? "5" : "0.5";
        // When silence is expected the time-out is 0.5 s, so those cases stay quick.
        const std::string out = mbpoll("-m rtu -P none -o " + timeout + " -a 1 -r 1 -c 2 -1 " +
                                       c.master + " " + sim->ptyPath());
        if (c.answered)
            EXPECT_EQ(mbpollValues(out), (std::vector<int>{16, 3})) << c.name << "\n" << out;
        else
            EXPECT_TRUE(mbpollValues(out).empty()) << c.name << "\n" << out;
    }
}

TEST(SimWire, PymodbusTalksAsciiOnThePty)
{
    const auto sim = startedSim(SimProcess::Transport::PtyAscii);
    ASSERT_TRUE(sim);
    const std::string script = std::string(SIM_TEST_DIR) + "/pymodbus_ascii_master.py";
    // The script prints one line per step, compared verbatim below, so any extra output from it
    // fails the test too.
    const ToolResult r = runTool("timeout 60 /usr/bin/python3 " + script + " " + sim->ptyPath());
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "holding 16 3\n"
                        "input 17 3\n"
                        "write-range exception 3\n"
                        "write-ok ok\n"
                        "readback 45\n"
                        "unmapped exception 2\n");
    // The value the script wrote to register 159 must also be visible from the simulator's side.
    EXPECT_EQ(sim->holdingRegister(159), 45);

    // RTU frames mean nothing to an ASCII device: mbpoll gets no answer.
    const std::string out =
        mbpoll("-m rtu -b 9600 -s 2 -P none -o 0.5 -a 1 -r 1 -c 2 -1 " + sim->ptyPath());
    EXPECT_TRUE(mbpollValues(out).empty()) << out;
}

TEST(SimWire, ParameterWritesAreCheckedOnTheLine)
{
    // With --factory, writes are checked against each parameter's limits. 150 takes 2 but not 3,
    // and 171 refuses any write.
    const auto sim = startedSim(SimProcess::Transport::Tcp, {"--factory"});
    ASSERT_TRUE(sim);
    Master m = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(m.connect());
    EXPECT_EQ(m.write(150, 3), exceptionErrno(3)) << "out of range";
    EXPECT_EQ(m.write(171, 1), exceptionErrno(2)) << "a counter is read-only";
    EXPECT_EQ(m.write(150, 2), 0);
    EXPECT_EQ(sim->holdingRegister(150), 2);
    EXPECT_EQ(m.read(120, 1).second, 0);
    // Register 120 can be read while 114 gives exception code 2, so not every address in that span
    // is mapped.
    EXPECT_EQ(m.read(114, 1).second, exceptionErrno(2));
}

TEST(SimWire, FaultsSwitchedWhileRunning)
{
    const auto sim = startedSim(SimProcess::Transport::Tcp);
    ASSERT_TRUE(sim);
    Master m = Master::tcp(sim->tcpPort());
    // The 500 ms time-out keeps the expected failure while silent short; it is raised to 5000
    // before an answer is due.
    ASSERT_TRUE(m.connect(1, 500));

    ASSERT_TRUE(sim->command("silent on"));
    EXPECT_EQ(m.read(0, 2).second, ETIMEDOUT) << "unplugged";
    ASSERT_TRUE(sim->command("silent off"));
    m.setTimeout(5000);
    EXPECT_EQ(m.read(0, 2).first, (std::vector<uint16_t>{16, 3}));

    ASSERT_TRUE(sim->command("exception 241 6"));
    // A read of 240 to 242 covers 241 and fails with the code just set, while a read of 240 alone
    // does not.
    EXPECT_EQ(m.read(240, 3).second, exceptionErrno(6));
    EXPECT_EQ(m.read(240, 1).second, 0) << "only requests touching 241";
    ASSERT_TRUE(sim->command("exception clear"));

    ASSERT_TRUE(sim->command("alarm 5 on"));
    auto status = m.read(240, 2).first;
    ASSERT_EQ(status.size(), 2u);
    // Forcing alarm 5 sets bit 0 of register 240 and bit 5 of register 241.
    EXPECT_EQ(status[0] & 1, 1) << "fault bit";
    EXPECT_EQ(status[1] & (1 << 5), 1 << 5);
    ASSERT_TRUE(sim->command("set 103 321"));
    EXPECT_EQ(m.read(103, 1).first, std::vector<uint16_t>{321});

    // The forced onset went into the log; its age grows with device time.
    const auto newest = m.read(75, 1).first;
    ASSERT_EQ(newest.size(), 1u);
    // Register 75 gives the newest record's index, and records are four registers apart from 260.
    // If the index is 2, the record starts at 268.
    const int record = 260 + 4 * newest[0];
    EXPECT_EQ(m.read(record, 1).first, std::vector<uint16_t>{5});
    ASSERT_TRUE(sim->command("advance 180000"));
    // After 180000 ms of device time, the record's third and fourth registers read 0 and 3.
    EXPECT_EQ(m.read(record + 2, 2).first, (std::vector<uint16_t>{0, 3}));

    ASSERT_TRUE(sim->command("delay 1500"));
    m.setTimeout(300);
    // A 1500 ms delay is far longer than the 300 ms time-out.
    EXPECT_EQ(m.read(0, 2).second, ETIMEDOUT) << "too slow for a 300 ms master";
    // A fresh connection, so the late answer to the request above cannot be
    // taken for this one's.
    Master patient = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(patient.connect(1, 20000));
    const auto asked = SteadyClock::now();
    EXPECT_EQ(patient.read(0, 2).first, (std::vector<uint16_t>{16, 3}));
    // 1400 ms rather than 1500 leaves a little slack for timer rounding.
    EXPECT_GE(SteadyClock::now() - asked, 1400ms) << "the answer was not delayed";
    ASSERT_TRUE(sim->command("delay 0"));

    std::string reply;
    // An alarm bit out of range is refused: command() returns false and the reply contains the
    // usage text.
    EXPECT_FALSE(sim->command("alarm 99 on", &reply));
    EXPECT_NE(reply.find("usage"), std::string::npos) << reply;
}

TEST(SimWire, WrongChecksumsOnTheSerialLine)
{
    {
        const auto sim = startedSim(SimProcess::Transport::PtyRtu, {"--bad-checksum"});
        ASSERT_TRUE(sim);
        Master m = Master::rtu(sim->ptyPath());
        ASSERT_TRUE(m.connect(1, 1000));
        // EMBBADCRC is libmodbus's errno for an answer whose CRC does not match.
        EXPECT_EQ(m.read(0, 2).second, EMBBADCRC);
        ASSERT_TRUE(sim->command("bad-checksum off"));
        // A retry loop, because the first read after switching may still meet a leftover answer.
        EXPECT_TRUE(eventually(20s, [&] { return m.read(0, 2).second == 0; }));
    }
    {
        // ASCII: one request by hand, and the LRC of the answer checked here.
        const auto sim = startedSim(SimProcess::Transport::PtyAscii, {"--bad-checksum"});
        ASSERT_TRUE(sim);
        const int fd = open(sim->ptyPath().c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        // Two stop bits, as in the device default; baud rate is left as the pseudo-terminal
        // reports it.
        t.c_cflag |= CSTOPB;
        tcsetattr(fd, TCSANOW, &t);
        // Sends the same ASCII read each time and collects until the line end, waiting up to 20 s.
        auto exchange = [&] {
            const std::string request = ":010300000002FA\r\n";
            EXPECT_EQ(::write(fd, request.data(), request.size()), ssize_t(request.size()));
            std::string answer;
            eventually(20s, [&] {
                pollfd p{fd, POLLIN, 0};
                if (poll(&p, 1, 100) > 0) {
                    char buf[64];
                    const ssize_t n = ::read(fd, buf, sizeof buf);
                    if (n > 0)
                        answer.append(buf, size_t(n));
                }
                return answer.find('\n') != std::string::npos;
            });
            return answer;
        };
        // Address 01, function 03, 4 bytes 0010 0003: the right LRC is E5.
        const std::string bad = exchange();
        // The first 15 characters are the colon and the answer's hex digits; only the LRC that
        // follows is spoiled.
        EXPECT_EQ(bad.substr(0, 15), ":01030400100003") << bad;
        EXPECT_NE(bad, ":01030400100003E5\r\n");
        ASSERT_TRUE(sim->command("bad-checksum off"));
        EXPECT_EQ(exchange(), ":01030400100003E5\r\n");
        close(fd);
    }
}

TEST(SimWire, RestartIsSilentForAboutTwoSeconds)
{
    const auto sim = startedSim(SimProcess::Transport::Tcp);
    ASSERT_TRUE(sim);
    Master m = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(m.connect(1, 5000));
    const auto sent = SteadyClock::now();
    // Writing 88 to register 237 is answered first, and then the device restarts.
    EXPECT_EQ(m.write(237, 88), 0) << "the command itself is answered";
    // With a 200 ms time-out, each failed read while restarting costs little.
    m.setTimeout(200);
    EXPECT_EQ(m.read(0, 2).second, ETIMEDOUT) << "restarting";
    EXPECT_TRUE(eventually(20s, [&] { return m.read(0, 2).second == 0; }));
    EXPECT_GE(SteadyClock::now() - sent, 1500ms) << "back too early";
    // After the restart, parameter 150 still reads 1.
    EXPECT_EQ(m.read(150, 1).first, std::vector<uint16_t>{1}) << "back with its settings";
}

TEST(SimWire, RequestsQueuedBehindARestartAreNotAnswered)
{
    // The restart command and a read sent back to back: the device answers
    // the command, then restarts and never sees the read.
    for (const auto transport : {SimProcess::Transport::Tcp, SimProcess::Transport::PtyRtu}) {
        const auto sim = startedSim(transport);
        ASSERT_TRUE(sim);
        // The frames are built with explicit lengths because they contain zero bytes.
        const std::string restart("\x01\x06\x00\xED\x00\x58", 6);
        const std::string identify("\x01\x03\x00\x00\x00\x02", 6);
        std::string both;
        std::string commandEcho;
        int fd = -1;
        if (transport == SimProcess::Transport::Tcp) {
            // Transactions 1 and 2, six bytes each after the header.
            both = std::string("\x00\x01\x00\x00\x00\x06", 6) + restart +
                   std::string("\x00\x02\x00\x00\x00\x06", 6) + identify;
            // A single-register write is answered with an echo of the request, so the expected
            // answer is the first framed request. For TCP that is its first 12 bytes; for RTU it
            // is the request with its CRC.
            commandEcho = both.substr(0, 12);
            fd = connectTcp(sim->tcpPort());
        } else {
            both = withCrc(restart) + withCrc(identify);
            commandEcho = withCrc(restart);
            fd = open(sim->ptyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
            termios t{};
            tcgetattr(fd, &t);
            cfmakeraw(&t);
            t.c_cflag |= CSTOPB;
            tcsetattr(fd, TCSANOW, &t);
        }
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, both.data(), both.size()), ssize_t(both.size()));
        // Anything more than the echo within 500 ms would be an answer to the identify request,
        // and the comparison would fail.
        EXPECT_EQ(collect(fd, 500ms), commandEcho)
            << (transport == SimProcess::Transport::Tcp ? "TCP" : "RTU");
        close(fd);
    }
}

// The paced line against the wire's arithmetic at 9600 8N2 (11 bits, 1.146 ms
// a character): a read of 14 registers is 8 characters out, 3.5 silent ones,
// the 5 ms turnaround and 33 characters back, 56.0 ms in all. Nothing may
// arrive sooner; a loaded machine can only make it later, so of five
// exchanges the quickest must come within a quarter of the figure.
TEST(SimWire, PacedLineTakesTheWireTime)
{
    const auto sim = startedSim(SimProcess::Transport::PtyRtu, {"--line-rate"});
    ASSERT_TRUE(sim);
    const int fd = openLine(sim->ptyPath());
    ASSERT_GE(fd, 0);
    // With its CRC the request is 8 characters. The answer is address, function, byte count, 28
    // data bytes and CRC, 33 characters in all.
    const std::string request = withCrc(std::string("\x01\x03\x00\x64\x00\x0E", 6));
    // 11 bits at 9600 baud take 1.146 ms.
    const double character = 11.0 / 9600 * 1000;
    // The request's 8 characters, 3.5 silent ones, 5 ms turnaround and one character give 19.3 ms
    // for the first byte. Adding 32 more characters, 36.7 ms, gives 56.0 ms for the last.
    const double firstDue = (8 + 3.5) * character + 5 + character;
    const double lastDue = firstDue + 32 * character;
    double quickest = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto sent = SteadyClock::now();
        ASSERT_EQ(::write(fd, request.data(), request.size()), ssize_t(request.size()));
        const Arrival a = receive(fd, 33, 2s);
        ASSERT_EQ(a.bytes.size(), 33u);
        EXPECT_EQ(withCrc(a.bytes.substr(0, 31)), a.bytes) << "a good answer";
        auto ms = [&](SteadyClock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - sent).count();
        };
        // 0.1 ms of slack covers clock granularity.
        EXPECT_GE(ms(a.at.front()), firstDue - 0.1) << "the first character came too soon";
        EXPECT_GE(ms(a.at.back()), lastDue - 0.1) << "the answer came too soon";
        quickest = std::min(quickest, ms(a.at.back()));
    }
    // The quickest of five must be under 1.25 × 56.0 = 70 ms.
    EXPECT_LT(quickest, lastDue * 1.25) << "the line is slower than its speed";
    close(fd);
}

// Half duplex: a master that sends while the device answers collides with
// it. The simulator says so, the answer arrives broken and the request is
// never heard.
TEST(SimWire, CollisionOnThePacedLineIsReported)
{
    UnreadSim sim;
    ASSERT_TRUE(sim.start({"--pty", "rtu", "--line-rate"}));
    const int fd = openLine(sim.ptyPath());
    ASSERT_GE(fd, 0);
    // 80 registers of the event log: 165 characters, 189 ms on the line.
    const std::string log = withCrc(std::string("\x01\x03\x01\x04\x00\x50", 6));
    ASSERT_EQ(::write(fd, log.data(), log.size()), ssize_t(log.size()));
    // Waiting for the first byte makes sure the second request is written while the answer is on
    // the line.
    Arrival a = receive(fd, 1, 2s);
    ASSERT_EQ(a.bytes.size(), 1u) << "no answer began";
    const std::string identify = withCrc(std::string("\x01\x03\x00\x00\x00\x02", 6));
    ASSERT_EQ(::write(fd, identify.data(), identify.size()), ssize_t(identify.size()));
    // Whatever else comes: the rest of the broken answer, and no answer to
    // the second request (it would follow within 30 ms).
    const Arrival rest = receive(fd, 4096, 300ms);
    const std::string answer = a.bytes + rest.bytes;
    // The full length still arrives, but its CRC no longer matches.
    EXPECT_EQ(answer.size(), 165u);
    EXPECT_NE(withCrc(answer.substr(0, answer.size() - 2)), answer) << "the answer stayed valid";
    EXPECT_TRUE(eventually(5s, [&] {
        return sim.errors().find("collision on the line") != std::string::npos;
    })) << sim.errors();
    close(fd);
}

TEST(SimWire, AControlClientThatNeverReadsFreezesNothing)
{
    // On the control socket: the client is disconnected in the end.
    {
        const auto dir = scratchDir();
        const auto socketPath = dir / "control";
        const auto sim =
            startedSim(SimProcess::Transport::Tcp, {"--control-socket", socketPath.string()});
        ASSERT_TRUE(sim);
        Master m = Master::tcp(sim->tcpPort());
        ASSERT_TRUE(m.connect(1, 1000));
        const int fd = connectUnix(socketPath.string());
        ASSERT_GE(fd, 0);
        // 300 bursts is 420000 bytes unread; the simulator must close this client before they are
        // all sent.
        EXPECT_TRUE(floodUnread(fd, m, 300)) << "the stuck client stays connected";
        close(fd);
        // The simulator's own control channel still works after the stuck client was dropped.
        EXPECT_TRUE(sim->command("status")) << "the standard channel still answers";
        std::filesystem::remove_all(dir);
    }
    // On standard output: answers are dropped, which is said once.
    {
        UnreadSim sim;
        ASSERT_TRUE(sim.start());
        Master m = Master::tcp(sim.tcpPort());
        ASSERT_TRUE(m.connect(1, 1000));
        // Standard input is never disconnected, so false is expected. The answers go to a standard
        // output the test stopped reading after "ready".
        EXPECT_FALSE(floodUnread(sim.input(), m, 40));
        const std::string said = "standard output is not read";
        EXPECT_TRUE(eventually(5s, [&] { return sim.errors().find(said) != std::string::npos; }))
            << sim.errors();
        EXPECT_EQ(m.read(0, 2).second, 0);
        // The warning about the unread output must appear exactly once, however many answers were
        // dropped.
        EXPECT_EQ(occurrences(sim.errors(), said), 1u) << sim.errors();
    }
}

TEST(SimWire, UnreadMessagesFreezeNothing)
{
    // Every request logged to a standard error nobody reads: far more than a
    // pipe holds.
    UnreadSim sim;
    ASSERT_TRUE(sim.start({"--verbose"}));
    Master m = Master::tcp(sim.tcpPort());
    ASSERT_TRUE(m.connect(1, 1000));
    // With --verbose each request is logged. errors() is never called, so the standard-error pipe
    // fills and stays full.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(m.read(0, 2).second, 0) << "request " << i;
}

TEST(SimWire, SixteenIdleConnectionsDoNotLockOutTheNext)
{
    const auto sim = startedSim(SimProcess::Transport::Tcp);
    ASSERT_TRUE(sim);
    std::vector<Master> masters;
    // Sixteen masters fill the limit stated in the help text, each reading once so each has its
    // own last activity.
    for (int i = 0; i < 16; ++i) {
        masters.push_back(Master::tcp(sim->tcpPort()));
        ASSERT_TRUE(masters.back().connect(1, 2000));
        ASSERT_EQ(masters.back().read(0, 2).second, 0) << "connection " << i;
    }
    // The first talks again, so the second is now the one idle longest.
    ASSERT_EQ(masters[0].read(0, 2).second, 0);
    Master late = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(late.connect(1, 2000));
    EXPECT_EQ(late.read(0, 2).first, (std::vector<uint16_t>{16, 3})) << "the newcomer";
    EXPECT_EQ(masters[0].read(0, 2).second, 0) << "a busy connection stays";
    // masters[1] fails because its connection was closed to admit the newcomer.
    EXPECT_NE(masters[1].read(0, 2).second, 0) << "the connection idle longest made room";
    EXPECT_EQ(masters[2].read(0, 2).second, 0) << "only one made room";
}

// Forty clients each trickle a request one byte every 50 ms, reconnecting
// whenever the simulator closes them, so the 16 places are always wanted.
// Trickled bytes are not activity: the client that asks whole requests keeps
// its place, and every one of its requests is answered.
TEST(SimWire, TricklingClientsDoNotStarveOneThatAsks)
{
    const auto sim = startedSim(SimProcess::Transport::Tcp);
    ASSERT_TRUE(sim);
    Master honest = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(honest.connect(1, 2000));
    ASSERT_EQ(honest.read(0, 2).second, 0);

    std::atomic<bool> stop{false};
    std::atomic<int> reconnects{0};
    std::thread trickle([&] {
        // The whole request is 12 bytes, one byte per 50 ms round, so a full request takes at
        // least 600 ms.
        const std::string request("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x02", 12);
        struct Client
        {
            int fd = -1;
            size_t next = 0;
        };
        std::vector<Client> clients(40);
        while (!stop) {
            for (Client& c : clients) {
                if (c.fd < 0) {
                    // The connect does not block and its result is ignored. No byte is sent in the
                    // round that connects, and ENOTCONN is tolerated while the connect is still
                    // pending.
                    c.fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                    sockaddr_in addr{};
                    addr.sin_family = AF_INET;
                    addr.sin_port = htons(uint16_t(sim->tcpPort()));
                    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                    ::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
                    c.next = 0;
                    ++reconnects;
                    continue;
                }
                char answer[64];
                const ssize_t got = recv(c.fd, answer, sizeof answer, MSG_DONTWAIT);
                // recv returning 0 means the simulator closed the socket; any error other than
                // EAGAIN is treated the same. Answers received are discarded.
                const bool closed = got == 0 || (got < 0 && errno != EAGAIN);
                if (closed || (send(c.fd, &request[c.next], 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
                               errno != EAGAIN && errno != ENOTCONN)) {
                    close(c.fd);
                    c.fd = -1;
                    continue;
                }
                // After the twelfth byte the index wraps to 0, so a client that completes a
                // request starts another.
                c.next = (c.next + 1) % request.size();
            }
            std::this_thread::sleep_for(50ms);
        }
        for (Client& c : clients)
            if (c.fd >= 0)
                close(c.fd);
    });
    int answered = 0;
    for (int i = 0; i < 15; ++i) {
        std::this_thread::sleep_for(100ms);
        // Fifteen reads, 100 ms apart, all while the tricklers compete for places.
        answered += honest.read(0, 2).second == 0 ? 1 : 0;
    }
    stop = true;
    trickle.join();
    EXPECT_EQ(answered, 15);
    // The first 40 connects count too, so more than 40 means at least one trickler was closed and
    // came back.
    EXPECT_GT(reconnects.load(), 40) << "the tricklers never had to make room";
}

TEST(SimWire, SixteenIdleControlClientsDoNotLockOutTheNext)
{
    const auto dir = scratchDir();
    const auto socketPath = dir / "control";
    const auto sim =
        startedSim(SimProcess::Transport::Tcp, {"--control-socket", socketPath.string()});
    ASSERT_TRUE(sim);
    std::vector<int> idle;
    for (int i = 0; i < 16; ++i) {
        idle.push_back(connectUnix(socketPath.string()));
        ASSERT_GE(idle.back(), 0);
        // Answered, so the simulator has taken this one in before the next.
        ASSERT_EQ(send(idle.back(), "get 0\n", 6, MSG_NOSIGNAL), 6);
        ASSERT_EQ(collect(idle.back(), 5s, true), "ok 16\n") << "client " << i;
    }
    const int late = connectUnix(socketPath.string());
    ASSERT_GE(late, 0);
    ASSERT_EQ(send(late, "get 1\n", 6, MSG_NOSIGNAL), 6);
    EXPECT_EQ(collect(late, 5s, true), "ok 3\n") << "the newcomer";
    pollfd first{idle[0], POLLIN, 0};
    char c;
    // A readable socket that reads 0 bytes is one the simulator closed.
    EXPECT_TRUE(poll(&first, 1, 2000) == 1 && ::read(idle[0], &c, 1) == 0)
        << "the client idle longest made room";
    for (const int fd : idle)
        close(fd);
    close(late);
    std::filesystem::remove_all(dir);
}

TEST(SimWire, IdleConnectionsAreClosedAfterTheIdleLimit)
{
    const auto sim = startedSim(SimProcess::Transport::Tcp, {"--idle-timeout", "0.5"});
    ASSERT_TRUE(sim);
    Master talking = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(talking.connect(1, 2000));
    const int quiet = connectTcp(sim->tcpPort());
    ASSERT_GE(quiet, 0);
    const auto start = SteadyClock::now();
    // The maximum duration marks "never closed".
    auto closedAfter = std::chrono::milliseconds::max();
    // The talking master asks about every 100 ms while the quiet one waits.
    while (SteadyClock::now() - start < 3s) {
        ASSERT_EQ(talking.read(0, 2).second, 0) << "a talking connection stays open";
        pollfd p{quiet, POLLIN, 0};
        char c;
        // A readable socket whose read returns 0 or fails has been closed by the simulator.
        if (poll(&p, 1, 100) > 0 && ::read(quiet, &c, 1) <= 0) {
            closedAfter =
                std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start);
            break;
        }
    }
    close(quiet);
    // 450 ms instead of 500 allows for timer slack.
    EXPECT_GE(closedAfter, 450ms) << "closed before the limit";
    EXPECT_LT(closedAfter, 3s) << "never closed";
    EXPECT_EQ(talking.read(0, 2).second, 0);
}

TEST(SimWire, AnswersOnlyItsOwnAddress)
{
    const auto sim = startedSim(SimProcess::Transport::Tcp, {"--address", "5", "--firmware", "9"});
    ASSERT_TRUE(sim);
    Master m = Master::tcp(sim->tcpPort());
    ASSERT_TRUE(m.connect(1, 300));
    // A request to slave 1 is ignored by a device at address 5, so it times out after 300 ms.
    EXPECT_EQ(m.read(0, 2).second, ETIMEDOUT);
    m.setSlave(5);
    m.setTimeout(5000);
    // Register 1 follows --firmware, here 9.
    EXPECT_EQ(m.read(0, 2).first, (std::vector<uint16_t>{16, 9}));
}

TEST(SimWire, HelpAndBadOptions)
{
    const std::string exe = SimProcess::executablePath();
    const ToolResult help = runTool(exe + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("Usage: hlc20-sim"), std::string::npos);
    const ToolResult bad = runTool(exe + " --address 300 --no-stdin");
    // Invalid options end the program with status 2, and the message quotes the rejected value.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--address: '300'"), std::string::npos) << bad.output;

    SimProcess sim;
    std::string error;
    // With an unusable --bind value, start fails and leaves nothing running.
    EXPECT_FALSE(sim.start(SimProcess::Transport::Tcp, {"--bind", "not-an-address"}, &error));
    EXPECT_FALSE(sim.running());
}

TEST(SimWire, SymlinkAndControlSocketComeAndGo)
{
    const auto dir = scratchDir();
    const auto link = dir / "hlc20";
    const auto socketPath = dir / "control";
    {
        const auto sim =
            startedSim(SimProcess::Transport::PtyRtu,
                       {"--link", link.string(), "--control-socket", socketPath.string()});
        ASSERT_TRUE(sim);
        ASSERT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), sim->ptyPath());

        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath.c_str());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // Two commands in one send are answered in order; "ok 16\nok 17\n" is 12 bytes, which ends
        // the wait.
        const std::string ask = "get 0\nget-input 0\n";
        ASSERT_EQ(send(fd, ask.data(), ask.size(), MSG_NOSIGNAL), ssize_t(ask.size()));
        std::string answer;
        eventually(20s, [&] {
            pollfd p{fd, POLLIN, 0};
            char buf[64];
            if (poll(&p, 1, 100) > 0) {
                const ssize_t n = recv(fd, buf, sizeof buf, 0);
                if (n > 0)
                    answer.append(buf, size_t(n));
            }
            return answer.size() >= 12;
        });
        EXPECT_EQ(answer, "ok 16\nok 17\n");
        close(fd);

        const std::string out =
            mbpoll("-m rtu -b 9600 -s 2 -P none -o 5 -a 1 -r 1 -c 2 -1 " + link.string());
        EXPECT_EQ(mbpollValues(out), (std::vector<int>{16, 3})) << out;
        EXPECT_EQ(sim->stop(), 0);
    }
    // symlink_status looks at the link itself, so a link left dangling still counts as existing.
    // Both the link and the socket must be gone after stop.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_FALSE(std::filesystem::exists(socketPath));
    std::filesystem::remove_all(dir);
}

TEST(SimWire, AKilledTestLeavesNoSimulator)
{
    // A child that starts the simulator and dies without cleaning up.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        // _exit runs no destructors, so nothing cleans up after the child.
        auto* sim = new SimProcess; // never destroyed
        std::string error;
        if (!sim->start(SimProcess::Transport::Tcp, {}, &error))
            _exit(3);
        const std::string pid = std::to_string(sim->pid()) + "\n";
        if (::write(fds[1], pid.data(), pid.size()) < 0)
            _exit(4);
        _exit(0);
    }
    close(fds[1]);
    char buf[16] = {};
    // sizeof buf - 1 leaves room for the zero that lets atoi stop.
    const ssize_t n = ::read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_GT(n, 0) << "the child did not start the simulator";
    const pid_t orphan = std::atoi(buf);
    ASSERT_GT(orphan, 0);
    // Gone, or a zombie waiting for init to reap it.
    auto dead = [orphan] {
        // A missing /proc entry means the process is gone.
        FILE* f = std::fopen(("/proc/" + std::to_string(orphan) + "/stat").c_str(), "r");
        if (!f)
            return true;
        char state = 0;
        // The line is "pid (name) state"; Z and X count as dead because an orphaned zombie stays
        // until init reaps it.
        const int got = std::fscanf(f, "%*d (%*[^)]) %c", &state);
        std::fclose(f);
        return got == 1 && (state == 'Z' || state == 'X');
    };
    // This passes only if the orphaned simulator ends on its own within 20 s after the child that
    // started it exits.
    EXPECT_TRUE(eventually(20s, dead)) << "the simulator outlived the process that started it";
}
