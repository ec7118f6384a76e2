/*
 * Simulates a device behind DeviceLink. Its holding registers live in a map keyed by the low 16
 * bits of the address, and the scripting setters decide what later opens, reads and writes return.
 * Every public method takes m_mutex, and record and closeLocked expect their caller to hold it. A
 * read settles its result in this order: the not-open check, the hold, a queued result, the
 * standing result, then the read hook; only kAnswer fills the buffer. Closing bumps an open
 * generation and wakes the condition variable, so held reads give up with kIoError.
 */
#include "support/fake_link.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {
// The poll thread reads without end; the record keeps the beginning only.
constexpr size_t kRecordLimit = 20000;
// kException means the device answered with an exception, whose code deviceError then reports;
// kNotOpen is what only the first read after breakTcp gets.
constexpr int kIoError = -100;
constexpr int kException = -103;
constexpr int kNotOpen = -106;
} // namespace

void FakeLink::setRegister(uint32_t reg, int32_t value)
{
    std::lock_guard lock(m_mutex);
    // The address is masked to 16 bits, so 0x10005 and 5 name the same register; the value keeps
    // its low 16 bits, so -1 is stored as 0xFFFF.
    m_registers[reg & 0xFFFF] = uint16_t(value);
}

void FakeLink::setRegisters(uint32_t first, std::initializer_list<int32_t> values)
{
    std::lock_guard lock(m_mutex);
    // Consecutive registers from first; the increment also goes through the mask, so with first =
    // 0xFFFF the second value lands at register 0.
    for (int32_t v : values)
        m_registers[first++ & 0xFFFF] = uint16_t(v);
}

uint16_t FakeLink::reg(uint32_t reg) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_registers.find(reg & 0xFFFF);
    // A register never set reads as 0, the same value read03 answers for it.
    return it == m_registers.end() ? 0 : it->second;
}

void FakeLink::setComOpenResult(int r)
{
    std::lock_guard lock(m_mutex);
    m_comOpenResult = r;
}

void FakeLink::setComSetupResult(int r)
{
    std::lock_guard lock(m_mutex);
    m_comSetupResult = r;
}

void FakeLink::setTcpOpenResult(int r)
{
    std::lock_guard lock(m_mutex);
    m_tcpOpenResult = r;
}

void FakeLink::setTcpFailureReason(int error)
{
    std::lock_guard lock(m_mutex);
    m_tcpFailureReason = error;
}

// The address, port and time-out are ignored; only the scripted errno is returned.
int FakeLink::tcpFailureReason(const QString&, uint32_t, int)
{
    std::lock_guard lock(m_mutex);
    return m_tcpFailureReason;
}

void FakeLink::setTcpOpenHook(std::function<std::optional<int>()> hook)
{
    std::lock_guard lock(m_mutex);
    m_tcpOpenHook = std::move(hook);
}

void FakeLink::breakTcp()
{
    std::lock_guard lock(m_mutex);
    // Closes the way a dropped peer would: held reads wake and fail, and m_sendFails marks the
    // next read for kNotOpen.
    closeLocked();
    m_sendFails = true;
}

void FakeLink::setReadResult(int code)
{
    std::lock_guard lock(m_mutex);
    m_readResult = code;
}

void FakeLink::queueReadResults(std::vector<int> results)
{
    std::lock_guard lock(m_mutex);
    m_readQueue.insert(m_readQueue.end(), results.begin(), results.end());
}

void FakeLink::setReadHook(std::function<std::optional<int>(const Request&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_readHook = std::move(hook);
}

void FakeLink::setExceptionCode(uint32_t code)
{
    std::lock_guard lock(m_mutex);
    m_exceptionCode = code;
}

void FakeLink::setShortAnswer(std::optional<uint32_t> registers)
{
    std::lock_guard lock(m_mutex);
    m_shortAnswer = registers;
}

void FakeLink::queueWriteResults(std::vector<int> results)
{
    std::lock_guard lock(m_mutex);
    m_writeQueue.insert(m_writeQueue.end(), results.begin(), results.end());
}

void FakeLink::setWriteResult(int code)
{
    std::lock_guard lock(m_mutex);
    m_writeResult = code;
}

void FakeLink::holdReads(bool hold)
{
    std::lock_guard lock(m_mutex);
    m_hold = hold;
    // Wakes parked reads so that a release takes effect at once; turning hold on affects only
    // reads that reach the check afterwards.
    m_cv.notify_all();
}

bool FakeLink::waitForHeldReads(size_t n, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // True at once if n reads are already parked, false if the timeout passes first.
    return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_held >= n; });
}

std::vector<std::string> FakeLink::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FakeLink::Request> FakeLink::reads() const
{
    std::lock_guard lock(m_mutex);
    return m_reads;
}

std::vector<FakeLink::Request> FakeLink::writes() const
{
    std::lock_guard lock(m_mutex);
    return m_writes;
}

size_t FakeLink::readCount() const
{
    std::lock_guard lock(m_mutex);
    return m_readCount;
}

bool FakeLink::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

void FakeLink::clearRecord()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_reads.clear();
    m_writes.clear();
    // Clears the record only; registers, scripted results, queues and hooks stay as they are.
    m_readCount = 0;
}

void FakeLink::record(std::string call)
{
    // Caller holds m_mutex.
    if (m_calls.size() < kRecordLimit)
        m_calls.push_back(std::move(call));
}

void FakeLink::closeLocked()
{
    // Caller holds m_mutex. A held read watches the generation, so it fails after a close or
    // reopen even while hold stays on.
    m_open = false;
    ++m_openGeneration;
    m_cv.notify_all();
}

void FakeLink::setIoTimeout(uint32_t ms)
{
    std::lock_guard lock(m_mutex);
    record("setIoTimeout " + std::to_string(ms));
}

void FakeLink::setIoProtocol(uint32_t protocol)
{
    std::lock_guard lock(m_mutex);
    record("setIoProtocol " + std::to_string(protocol));
}

int FakeLink::comOpen(const QString& port)
{
    std::lock_guard lock(m_mutex);
    record("comOpen " + port.toStdString());
    // Every open first closes the previous link, waking held reads; the link counts as open only
    // when the scripted result is 0.
    closeLocked();
    m_open = m_comOpenResult == 0;
    return m_comOpenResult;
}

int FakeLink::comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits)
{
    std::lock_guard lock(m_mutex);
    record("comSetup " + std::to_string(speed) + " " + std::to_string(dataBits) + " " +
           std::to_string(parity) + " " + std::to_string(stopBits));
    return m_comSetupResult;
}

int FakeLink::comClose()
{
    std::lock_guard lock(m_mutex);
    record("comClose");
    closeLocked();
    return 0;
}

int FakeLink::tcpOpen(const QString& address, uint32_t port)
{
    // The hook is copied under the lock and run without it, so it can block, or another thread can
    // close the link, while the open is pending.
    std::function<std::optional<int>()> hook;
    {
        std::lock_guard lock(m_mutex);
        record("tcpOpen " + address.toStdString() + " " + std::to_string(port));
        closeLocked();
        hook = m_tcpOpenHook;
    }
    const std::optional<int> hooked = hook ? hook() : std::nullopt;
    std::lock_guard lock(m_mutex);
    // A hook result takes the place of the scripted one. Either way, the open clears the mark left
    // by breakTcp.
    const int result = hooked.value_or(m_tcpOpenResult);
    m_open = result == 0;
    m_sendFails = false;
    return result;
}

int FakeLink::tcpClose()
{
    std::lock_guard lock(m_mutex);
    record("tcpClose");
    closeLocked();
    m_sendFails = false;
    return 0;
}

int FakeLink::read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer, uint32_t size)
{
    // A unique_lock, because the hold below waits on the condition variable with it.
    std::unique_lock lock(m_mutex);
    const Request request{slave, first, count};
    record("read03 " + std::to_string(slave) + " " + std::to_string(first) + " " +
           std::to_string(count));
    // The count goes up for every read, even past kRecordLimit, so readCount keeps growing after
    // reads() stops.
    if (m_reads.size() < kRecordLimit)
        m_reads.push_back(request);
    ++m_readCount;

    if (!m_open) {
        // exchange clears the flag, so the first read after breakTcp returns kNotOpen and later
        // ones kIoError.
        if (std::exchange(m_sendFails, false))
            return kNotOpen;
        return kIoError;
    }
    if (m_hold) {
        // Remembers which open this read belongs to; a close while it waits changes the generation
        // and ends the wait.
        const uint64_t generation = m_openGeneration;
        ++m_held;
        // Lets waitForHeldReads see the new count.
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return !m_hold || m_openGeneration != generation; });
        --m_held;
        if (m_openGeneration != generation)
            return kIoError;
    }

    int result = m_readResult;
    // A queued result replaces the standing one for this read only.
    if (!m_readQueue.empty()) {
        result = m_readQueue.front();
        m_readQueue.pop_front();
    }
    if (m_readHook) {
        // Runs under the lock after the scripted result is chosen and may override it; a queued
        // entry is used up even when the hook overrides it.
        if (const std::optional<int> hooked = m_readHook(request))
            result = *hooked;
    }
    // Cleared by every read that gets this far, so deviceError reports only the exception of the
    // latest read.
    m_deviceError = 0;
    if (result == kException)
        m_deviceError = m_exceptionCode;
    if (result != kAnswer)
        return result;

    // With a short answer of 1 and count 3, only one register is answered: 2 bytes are written and
    // 2 is returned.
    const uint32_t answered = m_shortAnswer ? std::min(*m_shortAnswer, count) : count;
    const uint32_t bytes = answered * 2;
    // Returns -7 when the bytes do not fit with room to spare; 4 registers into an 8-byte buffer
    // already fail.
    if (bytes >= size)
        return -7;
    for (uint32_t i = 0; i < answered; ++i) {
        const auto it = m_registers.find((first + i) & 0xFFFF);
        const uint16_t v = it == m_registers.end() ? 0 : it->second;
        // Each register goes out high byte first: 0x1234 becomes 0x12, 0x34.
        buffer[2 * i] = uint8_t(v >> 8);
        buffer[2 * i + 1] = uint8_t(v);
    }
    return int(bytes);
}

int FakeLink::read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t*, uint32_t)
{
    std::lock_guard lock(m_mutex);
    record("read04 " + std::to_string(slave) + " " + std::to_string(first) + " " +
           std::to_string(count));
    // Not added to reads() or readCount, only to calls().
    if (!m_open)
        return kIoError;
    // The device has no input registers: illegal function.
    m_deviceError = 1;
    return kException;
}

void FakeLink::setWriteHook(std::function<std::optional<int>(const Request&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_writeHook = std::move(hook);
}

int FakeLink::write06(uint32_t slave, uint32_t reg, int32_t value)
{
    // For a write, the request's count field carries the value; a negative value is converted to
    // uint32_t.
    const Request request{slave, reg, uint32_t(value)};
    std::function<std::optional<int>(const Request&)> hook;
    {
        std::lock_guard lock(m_mutex);
        record("write06 " + std::to_string(slave) + " " + std::to_string(reg) + " " +
               std::to_string(value));
        m_writes.push_back(request);
        hook = m_writeHook;
    }
    const std::optional<int> hooked = hook ? hook(request) : std::nullopt;
    std::lock_guard lock(m_mutex);
    // A hook result returns at once, skipping the open check, the write queue and the register
    // update.
    if (hooked)
        return *hooked;
    if (!m_open)
        return kIoError;
    int result = m_writeResult;
    if (!m_writeQueue.empty()) {
        result = m_writeQueue.front();
        m_writeQueue.pop_front();
    }
    // Only a result of 1, the default, stores the value in the register map (low 16 bits).
    if (result == 1)
        m_registers[reg & 0xFFFF] = uint16_t(value);
    return result;
}

uint32_t FakeLink::deviceError()
{
    std::lock_guard lock(m_mutex);
    // Asking for the device error is itself recorded as a call.
    record("deviceError");
    return m_deviceError;
}
