#pragma once
// The limit on clients of one kind: when a newcomer finds every place
// taken, one of the others makes room, so idle or half-open connections
// never lock the next client out. For Modbus/TCP clients, what earns a
// place is a request that arrived whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace hlc20 {

// How many of `items` count towards a limit, and the one of them whose
// `age(item)` is the oldest: the one to make room.
template <class Item, class Counts, class Age>
std::pair<size_t, Item*> countAndOldest(const std::vector<std::unique_ptr<Item>>& items,
                                        Counts counts, Age age)
{
    size_t n = 0;
    Item* oldest = nullptr;
    for (const auto& item : items) {
        if (!counts(*item))
            continue;
        ++n;
        if (!oldest || age(*item) < age(*oldest))
            oldest = item.get();
    }
    return {n, oldest};
}

// A Modbus/TCP request arrives in one segment; one whose bytes take longer
// than this to come in was trickled and is not a client's activity.
constexpr int64_t kTcpFrameTimeMs = 200;

// Finds where Modbus/TCP requests end in one client's byte stream (the
// length field of each header says), and tells which arrived in time.
class TcpRequestClock
{
public:
    // Takes the bytes received at `nowMs`. True when they complete a request
    // whose first byte came no more than kTcpFrameTimeMs before.
    bool feed(const uint8_t* data, size_t size, int64_t nowMs);

private:
    uint8_t m_header[6] = {};
    size_t m_have = 0; // header bytes so far
    size_t m_left = 0; // bytes of the frame after its header still to come
    int64_t m_firstMs = 0;
};

} // namespace hlc20
