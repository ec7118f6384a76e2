#include "paced_line.h"

#include <algorithm>
#include <utility>

namespace hlc20 {

namespace {

constexpr int64_t kBillion = 1000000000;
// Above 19200 bit/s the standard fixes the silent interval instead of
// letting it shrink with the character.
constexpr int kFixedIntervalAbove = 19200;
constexpr int64_t kFixedSilentNs = 1750000;
// Characters of the master's that never end an ASCII frame are noise; more
// than the longest frame of them are dropped from the front.
constexpr size_t kMaxUnframed = 1024;
constexpr uint8_t kLineFeed = '\n';

} // namespace

PacedLine::PacedLine(int baud, int bitsPerCharacter, bool ascii)
    : m_bitsTimesBillion(int64_t(bitsPerCharacter) * kBillion), m_baud(std::max(baud, 1)),
      m_ascii(ascii)
{
    m_characterNs = charactersNs(1);
    m_silentNs = m_baud > kFixedIntervalAbove ? kFixedSilentNs
                                              : 7 * m_bitsTimesBillion / (2 * int64_t(m_baud));
}

int64_t PacedLine::charactersNs(int64_t count) const
{
    return count * m_bitsTimesBillion / m_baud;
}

int64_t PacedLine::nextEnd(Burst& burst, int64_t from) const
{
    if (from > burst.end)
        burst = {from, 0, from};
    burst.end = burst.start + charactersNs(++burst.count);
    return burst.end;
}

void PacedLine::fromMaster(int64_t now, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The master's transmitter sends what it was given back to back.
        Character c;
        c.byte = bytes[i];
        c.end = nextEnd(m_master, now);
        const int64_t start = c.end - m_characterNs;
        for (auto d = m_toMaster.begin(); d != m_toMaster.end(); ++d) {
            if (d->end - m_characterNs < c.end && start < d->end) {
                collide(c, d);
                break;
            }
        }
        m_fromMaster.push_back(c);
    }
}

void PacedLine::answer(int64_t now, int64_t earliest, const std::string& bytes)
{
    const int64_t start = std::max(now, earliest);
    const uint64_t frame = m_nextAnswer++;
    const size_t first = m_toMaster.size();
    for (const char byte : bytes) {
        Character c;
        c.byte = uint8_t(byte);
        c.end = nextEnd(m_device, start);
        c.frame = frame;
        m_toMaster.push_back(c);
    }
    // The device does not listen before it talks: characters the master is
    // still sending collide with the answer.
    for (auto d = m_toMaster.begin() + long(first); d != m_toMaster.end(); ++d) {
        const auto m = std::find_if(m_fromMaster.begin(), m_fromMaster.end(), [&](const auto& c) {
            return c.end - m_characterNs < d->end && d->end - m_characterNs < c.end;
        });
        if (m != m_fromMaster.end()) {
            collide(*m, d);
            break;
        }
    }
}

void PacedLine::collide(Character& master, std::deque<Character>::iterator device)
{
    master.broken = true;
    const uint64_t frame = device->frame;
    if (frame == m_lastGarbled)
        return; // garbled to its end already
    m_lastGarbled = frame;
    ++m_collisions;
    // What the master's receiver makes of two transmitters at once: every
    // character from here to the end of the answer differs from what the
    // device sent, its checksum and frame end included.
    for (; device != m_toMaster.end() && device->frame == frame; ++device)
        device->byte = uint8_t(device->byte ^ 0xFF);
}

std::optional<PacedLine::Frame> PacedLine::firstFrame() const
{
    for (size_t i = 0; i < m_fromMaster.size(); ++i) {
        const Character& c = m_fromMaster[i];
        if (m_ascii) {
            if (c.byte == kLineFeed)
                return Frame{i + 1, c.end};
            continue;
        }
        // A character that starts within the silent interval after this one
        // still belongs to the frame.
        const int64_t silenceEnds = c.end + m_silentNs;
        if (i + 1 == m_fromMaster.size() || m_fromMaster[i + 1].end - m_characterNs >= silenceEnds)
            return Frame{i + 1, silenceEnds};
    }
    return std::nullopt;
}

std::vector<PacedLine::Request> PacedLine::takeRequests(int64_t now)
{
    std::vector<Request> out;
    for (;;) {
        const std::optional<Frame> frame = firstFrame();
        if (!frame) {
            if (m_fromMaster.size() > kMaxUnframed)
                m_fromMaster.erase(m_fromMaster.begin(), m_fromMaster.end() - long(kMaxUnframed));
            return out;
        }
        if (frame->receivedAt > now)
            return out;
        Request r;
        r.receivedAt = frame->receivedAt;
        bool broken = false;
        for (size_t i = 0; i < frame->count; ++i) {
            r.bytes.push_back(m_fromMaster.front().byte);
            broken = broken || m_fromMaster.front().broken;
            m_fromMaster.pop_front();
        }
        if (!broken)
            out.push_back(std::move(r));
    }
}

std::string PacedLine::takeArrived(int64_t now)
{
    std::string out;
    while (!m_toMaster.empty() && m_toMaster.front().end <= now) {
        out += char(m_toMaster.front().byte);
        m_toMaster.pop_front();
    }
    return out;
}

std::optional<int64_t> PacedLine::nextDue() const
{
    std::optional<int64_t> due;
    if (!m_toMaster.empty())
        due = m_toMaster.front().end;
    if (const std::optional<Frame> frame = firstFrame())
        due = due ? std::min(*due, frame->receivedAt) : frame->receivedAt;
    return due;
}

int PacedLine::takeCollisions()
{
    return std::exchange(m_collisions, 0);
}

} // namespace hlc20
