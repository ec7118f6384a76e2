#pragma once
// A DeviceLink with a device behind it that lives in memory: a map of holding
// registers, scripted failures and exceptions, silence, reads held in flight
// until released or until the link is closed, and a record of every call.
// Thread-safe: the poll thread and the test thread use it at once.

#include "foundation/device_link.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class FakeLink final : public DeviceLink
{
public:
    // A scripted result that lets the device answer normally.
    static constexpr int kAnswer = 0x7FFFFFFF;

    struct Request
    {
        uint32_t slave;
        uint32_t first; // register
        uint32_t count; // read: register count; write: the value
        bool operator==(const Request&) const = default;
    };

    // --- the device ---
    void setRegister(uint32_t reg, int32_t value); // keeps the low 16 bits
    void setRegisters(uint32_t first, std::initializer_list<int32_t> values);
    uint16_t reg(uint32_t reg) const;

    // --- scripting ---
    void setComOpenResult(int r);
    void setComSetupResult(int r);
    void setTcpOpenResult(int r);
    // The errno tcpFailureReason reports (0 until set).
    void setTcpFailureReason(int error);
    // Runs in every tcpOpen before the open takes effect, on the caller's
    // thread and outside the fake's lock (so it may block, and a close may
    // come meanwhile); a result replaces the scripted one.
    void setTcpOpenHook(std::function<std::optional<int>()> hook);
    // The peer of a TCP link went away: the link is closed, the next read
    // fails as a failed send does in the library (-106) and later ones find
    // no link (-100), until the next open.
    void breakTcp();
    // Every read fails with `code` (e.g. -102 for a silent device); kAnswer
    // lets the device answer again.
    void setReadResult(int code);
    // Results for the next reads, used before the standing one; an entry of
    // -103 makes the device answer with `exceptionCode`.
    void queueReadResults(std::vector<int> results);
    // A read whose answer the test decides: return a code, or nullopt for the
    // standing behaviour. Runs for every read, under the fake's lock.
    void setReadHook(std::function<std::optional<int>(const Request&)> hook);
    void setExceptionCode(uint32_t code);
    // Answers only the first `registers` registers of every read.
    void setShortAnswer(std::optional<uint32_t> registers);
    // Results for the next writes (default: confirmed).
    void queueWriteResults(std::vector<int> results);
    // Runs in every write before it takes effect, on the caller's thread and
    // outside the fake's lock (so it may block, and a close may come
    // meanwhile); a result replaces the scripted one.
    void setWriteHook(std::function<std::optional<int>(const Request&)> hook);
    void setWriteResult(int code);
    // Reads wait inside the link until released, or fail with -100 when the
    // link is closed meanwhile (as the library's requests do).
    void holdReads(bool hold);
    // Waits until `n` reads are held, up to `timeoutMs` of real time.
    bool waitForHeldReads(size_t n, int timeoutMs = 10000);

    // --- the record ---
    std::vector<std::string> calls() const; // "comOpen COM3", "read03 1 0 2" ...
    std::vector<Request> reads() const;
    std::vector<Request> writes() const;
    size_t readCount() const;
    bool isOpen() const;
    void clearRecord();

    // DeviceLink
    void setIoTimeout(uint32_t milliseconds) override;
    void setIoProtocol(uint32_t protocol) override;
    int comOpen(const QString& port) override;
    int comSetup(uint32_t speed, uint32_t dataBits, uint32_t parity, uint32_t stopBits) override;
    int comClose() override;
    int tcpOpen(const QString& address, uint32_t port) override;
    int tcpClose() override;
    int read03(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override;
    int read04(uint32_t slave, uint32_t first, uint32_t count, uint8_t* buffer,
               uint32_t size) override;
    int write06(uint32_t slave, uint32_t reg, int32_t value) override;
    uint32_t deviceError() override;
    int tcpFailureReason(const QString& address, uint32_t port, int timeoutMs) override;

private:
    void record(std::string call);
    void closeLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uint32_t, uint16_t> m_registers;
    int m_comOpenResult = 0;
    int m_comSetupResult = 0;
    int m_tcpOpenResult = 0;
    int m_tcpFailureReason = 0;
    std::function<std::optional<int>()> m_tcpOpenHook;
    bool m_sendFails = false;
    int m_readResult = kAnswer;
    std::deque<int> m_readQueue;
    std::function<std::optional<int>(const Request&)> m_readHook;
    std::function<std::optional<int>(const Request&)> m_writeHook;
    uint32_t m_exceptionCode = 0;
    uint32_t m_deviceError = 0;
    std::optional<uint32_t> m_shortAnswer;
    int m_writeResult = 1;
    std::deque<int> m_writeQueue;
    bool m_hold = false;
    size_t m_held = 0;
    uint64_t m_openGeneration = 0;
    bool m_open = false;

    std::vector<std::string> m_calls;
    std::vector<Request> m_reads;
    size_t m_readCount = 0;
    std::vector<Request> m_writes;
};
