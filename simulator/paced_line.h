#pragma once
// The serial line paced as a real RS-485 line would pace it, for a
// pseudo-terminal that moves bytes at once. Pure: the caller says what time
// it is (nanoseconds on its own clock).
//
// Master to device: the master's characters leave one after another at the
// line's speed from the moment they are written. An RTU request counts as
// received once the line has been silent for 3.5 characters after its last
// one (the silent interval that ends an RTU frame); an ASCII request once its
// LF has arrived.
// Device to master: an answer starts no earlier than it is asked to (the
// request's reception plus the device's turnaround) and not before the
// device's previous answer has ended; each character is handed to the master
// once it has arrived whole.
// Half duplex: a character of the master's that is on the line while one of
// the device's is collides with it. Both frames are lost: the rest of the
// answer arrives garbled, and the master's frame is never received.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace hlc20 {

class PacedLine
{
public:
    // `bitsPerCharacter`: start bit, data bits, parity bit, stop bits.
    PacedLine(int baud, int bitsPerCharacter, bool ascii);

    // One character on the wire.
    int64_t characterNs() const { return m_characterNs; }
    // The silence that ends an RTU frame: 3.5 characters, and 1.75 ms at
    // speeds above 19200 bit/s, as the Modbus serial line standard fixes it.
    int64_t silentIntervalNs() const { return m_silentNs; }
    // `count` characters on the wire, without the rounding of adding them up
    // one by one.
    int64_t charactersNs(int64_t count) const;

    // The master wrote `bytes` at `now`.
    void fromMaster(int64_t now, const uint8_t* bytes, size_t count);

    struct Request
    {
        std::vector<uint8_t> bytes;
        int64_t receivedAt = 0;
    };
    // The requests whose reception has completed by `now`, in order. A frame
    // hit by a collision is not among them.
    std::vector<Request> takeRequests(int64_t now);

    // The device sends `bytes`, starting no earlier than `earliest` and not
    // before `now`.
    void answer(int64_t now, int64_t earliest, const std::string& bytes);
    // The characters that have arrived whole at the master by `now`.
    std::string takeArrived(int64_t now);

    // The next moment something is due: a request's reception or an
    // answer's character; nothing when the line is idle.
    std::optional<int64_t> nextDue() const;
    // How many answers collided with the master's characters since the last
    // call.
    int takeCollisions();

private:
    struct Character
    {
        uint8_t byte = 0;
        int64_t end = 0;     // when its last bit has left
        uint64_t frame = 0;  // the answer it belongs to (device side)
        bool broken = false; // hit by a collision (master side)
    };

    struct Frame
    {
        size_t count = 0;       // characters from the front of m_fromMaster
        int64_t receivedAt = 0; // when the device has it whole
    };
    // The master's first frame that is complete once its time has come.
    std::optional<Frame> firstFrame() const;
    void collide(Character& master, std::deque<Character>::iterator device);

    int64_t m_characterNs;
    int64_t m_silentNs;
    int64_t m_bitsTimesBillion; // bits per character x 1e9, for charactersNs()
    int m_baud;
    bool m_ascii;
    std::deque<Character> m_fromMaster;
    std::deque<Character> m_toMaster;
    // Characters sent back to back, each direction: their times are counted
    // from the first, so that no rounding adds up.
    struct Burst
    {
        int64_t start = 0;
        int64_t count = 0;
        int64_t end = 0; // when the last one has left
    };
    // The end of the next character of `burst`, which starts anew when the
    // line was idle at `from`.
    int64_t nextEnd(Burst& burst, int64_t from) const;

    Burst m_master;
    Burst m_device;
    uint64_t m_nextAnswer = 1;
    uint64_t m_lastGarbled = 0;
    int m_collisions = 0;
};

} // namespace hlc20
