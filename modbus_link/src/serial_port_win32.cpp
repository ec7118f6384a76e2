// Win32 serial port. Every read and write is overlapped and waited for
// together with an event that interrupt() sets, so an exchange ends at its
// deadline, or at once when another thread closes the link, and nothing
// polls the driver.

#include "serial_port.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>

namespace hl20 {
namespace {

// No port time-outs: a read waits for as many bytes as it asks for. The wait
// for input is a one-byte read; what follows it is read in the count the
// driver reports queued, which is there already. (Interval time-outs that
// make a read return at once with nothing are no way to wait, and emulated
// ports do not all honour the combinations that wait for a first byte.)
constexpr COMMTIMEOUTS kTimeouts = {0, 0, 0, 0, 0};
constexpr DWORD kQueueSize = 1024;

// A write completes once the driver has sent the frame: at 9600 bit/s with
// two stop bits a character takes 1.15 ms on the line. The write gets that
// time and a margin whatever the I/O time-out, which counts only from the
// moment the frame is out.
constexpr auto kWriteMargin = std::chrono::milliseconds(1000);
constexpr auto kWritePerByte = std::chrono::milliseconds(2);
// Bytes that the driver reports queued are read at once; should they vanish
// meanwhile (a purge by COM_Setup on another thread), the read gives up.
constexpr auto kQueuedReadLimit = std::chrono::milliseconds(1000);

// Windows' serial drivers let one handle at a time open a port, but some
// virtual-port drivers (and Wine) let a second program open a port that one
// already holds. A named object per port, alive while a handle of this
// library has the port open, keeps two programs that use it apart there too.
std::wstring portLockName(const DevicePath& path)
{
    std::wstring name = L"Local\\HL20DLL serial ";
    for (wchar_t c : path)
        name += c == L'\\' ? L'/' : static_cast<wchar_t>(std::towupper(c));
    return name;
}

} // namespace

DevicePath serialDevicePath(const wchar_t* name)
{
    const std::wstring given(name);
    if (given.size() >= 2 && given[0] == L'\\' && given[1] == L'\\')
        return given;
    return L"\\\\.\\" + given;
}

void applyLineSettings(const LineSettings& settings, DCB& dcb)
{
    dcb.BaudRate = settings.baud == 19200 ? CBR_19200 : CBR_9600;
    dcb.ByteSize = settings.dataBits == 7 ? 7 : 8;
    dcb.Parity = settings.evenParity ? EVENPARITY : NOPARITY;
    dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
    dcb.fBinary = TRUE;
    // Even parity is generated; the parity of received bytes is not checked.
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    dcb.XonLim = 0;
    dcb.XoffLim = 0;
    // Unused without XON/XOFF flow control, but drivers refuse a state whose
    // XON and XOFF characters are equal, so they keep their usual values.
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
}

struct SerialPort::Io
{
    Io() = default;
    Io(const Io&) = delete;
    Io& operator=(const Io&) = delete;
    ~Io()
    {
        for (HANDLE h : {wake, readDone, writeDone, portLock})
            if (h)
                CloseHandle(h);
    }
    bool created() const { return wake && readDone && writeDone; }

    HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr); // set for good by interrupt()
    HANDLE readDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE writeDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE portLock = nullptr;
    OVERLAPPED read{};
    OVERLAPPED write{};
    bool readPending = false; // a one-byte read waits for input
    uint8_t first = 0;        // the byte that read took in
    std::atomic<bool> haveFirst{false};
};

std::unique_ptr<SerialPort> SerialPort::open(const DevicePath& path)
{
    auto io = std::make_unique<Io>();
    if (!io->created())
        return nullptr;
    SetLastError(ERROR_SUCCESS);
    io->portLock = CreateMutexW(nullptr, FALSE, portLockName(path).c_str());
    // Another program holds the port through this library. (A name the
    // system cannot take is no reason to refuse the port: its driver still
    // keeps the port to one handle.)
    if ((io->portLock && GetLastError() == ERROR_ALREADY_EXISTS) ||
        (!io->portLock && GetLastError() == ERROR_ACCESS_DENIED))
        return nullptr;
    // No sharing: a port held by another program gives ERROR_ACCESS_DENIED.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // A serial port has line settings; a file or another device has none.
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    COMMTIMEOUTS timeouts = kTimeouts;
    if (GetFileType(handle) != FILE_TYPE_CHAR || !GetCommState(handle, &dcb) ||
        !SetCommTimeouts(handle, &timeouts)) {
        CloseHandle(handle);
        return nullptr;
    }
    return std::unique_ptr<SerialPort>(new SerialPort(handle, std::move(io)));
}

SerialPort::SerialPort(void* handle, std::unique_ptr<Io> io) : m_handle(handle), m_io(std::move(io))
{
}

namespace {

// Clears the port's error state (a framing, parity or overrun error stops
// reads on a port that aborts on errors) and returns the number of bytes
// queued, or -1 when the port fails.
long clearErrors(HANDLE port)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status))
        return -1;
    return static_cast<long>(status.cbInQue);
}

// Cuts an overlapped operation short and waits until the driver has let go
// of it. Returns the bytes it moved before it ended.
DWORD cancel(HANDLE port, OVERLAPPED& operation)
{
    CancelIoEx(port, &operation);
    DWORD moved = 0;
    GetOverlappedResult(port, &operation, &moved, TRUE);
    return moved;
}

} // namespace

SerialPort::~SerialPort()
{
    if (m_io->readPending && cancel(m_handle, m_io->read) == 1)
        m_io->haveFirst = true;
    PurgeComm(m_handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    CloseHandle(m_handle);
    // m_io goes after the handle: the port lock outlives the port.
}

bool SerialPort::configure(const LineSettings& settings)
{
    if (!SetCommMask(m_handle, EV_RXCHAR))
        return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(m_handle, &dcb))
        return false;
    applyLineSettings(settings, dcb);
    if (!SetCommState(m_handle, &dcb))
        return false;
    COMMTIMEOUTS timeouts{};
    if (!GetCommTimeouts(m_handle, &timeouts))
        return false;
    timeouts = kTimeouts;
    if (!SetCommTimeouts(m_handle, &timeouts))
        return false;
    return SetupComm(m_handle, kQueueSize, kQueueSize) != 0;
}

void SerialPort::purge()
{
    PurgeComm(m_handle, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
    m_io->haveFirst = false;
    clearErrors(m_handle);
}

bool SerialPort::write(const uint8_t* data, size_t size, Deadline deadline)
{
    Io& io = *m_io;
    if (m_interrupted)
        return false;
    const Deadline limit = std::max(deadline, std::chrono::steady_clock::now() + kWriteMargin +
                                                  kWritePerByte * static_cast<long>(size));
    ResetEvent(io.writeDone);
    io.write = OVERLAPPED{};
    io.write.hEvent = io.writeDone;
    if (!WriteFile(m_handle, data, static_cast<DWORD>(size), nullptr, &io.write) &&
        GetLastError() != ERROR_IO_PENDING)
        return false;
    HANDLE handles[2] = {io.wake, io.writeDone};
    if (waitForAny(handles, 2, &limit) != 1) {
        cancel(m_handle, io.write);
        return false;
    }
    DWORD written = 0;
    return GetOverlappedResult(m_handle, &io.write, &written, FALSE) && written == size;
}

SerialPort::Wait SerialPort::waitReadable(Deadline deadline)
{
    Io& io = *m_io;
    for (;;) {
        if (m_interrupted)
            return Wait::Interrupted;
        if (io.haveFirst)
            return Wait::Readable;
        const long queued = clearErrors(m_handle);
        if (queued < 0)
            return Wait::Failed;
        if (queued > 0)
            return Wait::Readable;
        if (!io.readPending) {
            ResetEvent(io.readDone);
            io.read = OVERLAPPED{};
            io.read.hEvent = io.readDone;
            if (!ReadFile(m_handle, &io.first, 1, nullptr, &io.read) &&
                GetLastError() != ERROR_IO_PENDING) {
                // A read that a line error aborted is tried again once the
                // error is cleared; any other failure is the port's.
                if (GetLastError() != ERROR_OPERATION_ABORTED)
                    return Wait::Failed;
                if (std::chrono::steady_clock::now() >= deadline)
                    return Wait::TimedOut;
                continue;
            }
            io.readPending = true;
        }
        HANDLE handles[2] = {io.wake, io.readDone};
        const int which = waitForAny(handles, 2, &deadline);
        if (which == 1) {
            DWORD got = 0;
            const BOOL done = GetOverlappedResult(m_handle, &io.read, &got, FALSE);
            io.readPending = false;
            if (got == 1) {
                io.haveFirst = true;
                return Wait::Readable;
            }
            // Aborted by a purge or a line error: look again until the deadline.
            if (!done && GetLastError() != ERROR_OPERATION_ABORTED)
                return Wait::Failed;
            if (std::chrono::steady_clock::now() >= deadline)
                return Wait::TimedOut;
            continue;
        }
        // The wait ended without input: the read must not outlive it, but a
        // byte that came in just now is kept.
        if (cancel(m_handle, io.read) == 1)
            io.haveFirst = true;
        io.readPending = false;
        if (which == 0)
            return Wait::Interrupted;
        if (which == kWaitTimedOut)
            return io.haveFirst ? Wait::Readable : Wait::TimedOut;
        return Wait::Failed;
    }
}

ssize_t SerialPort::read(uint8_t* data, size_t size)
{
    Io& io = *m_io;
    if (size == 0)
        return 0;
    size_t count = 0;
    if (io.haveFirst) {
        data[count++] = io.first;
        io.haveFirst = false;
    }
    const long queued = clearErrors(m_handle);
    if (queued < 0)
        return count > 0 ? static_cast<ssize_t>(count) : -1;
    const auto wanted =
        static_cast<DWORD>(std::min<size_t>(static_cast<size_t>(queued), size - count));
    if (wanted == 0)
        return static_cast<ssize_t>(count);
    ResetEvent(io.readDone);
    io.read = OVERLAPPED{};
    io.read.hEvent = io.readDone;
    if (!ReadFile(m_handle, data + count, wanted, nullptr, &io.read) &&
        GetLastError() != ERROR_IO_PENDING)
        return count > 0 ? static_cast<ssize_t>(count) : -1;
    const Deadline limit = std::chrono::steady_clock::now() + kQueuedReadLimit;
    HANDLE handles[2] = {io.wake, io.readDone};
    DWORD got = 0;
    if (waitForAny(handles, 2, &limit) == 1)
        GetOverlappedResult(m_handle, &io.read, &got, FALSE);
    else
        got = cancel(m_handle, io.read);
    return static_cast<ssize_t>(count + got);
}

void SerialPort::interrupt()
{
    m_interrupted = true;
    SetEvent(m_io->wake);
}

bool SerialPort::interrupted() const
{
    return m_interrupted;
}

} // namespace hl20
