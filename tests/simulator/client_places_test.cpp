// What earns a Modbus/TCP client its place in the simulator: requests that
// arrive whole within the frame time, found by their header's length field.

#include "simulator/client_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace hlc20;

namespace {

// Read 2 registers from 0 at unit 1, transaction 1.
const std::string kRequest("\x00\x01\x00\x00\x00\x06\x01\x03\x00\x00\x00\x02", 12);

struct Chunk
{
    int64_t atMs;
    std::string bytes;
};

} // namespace

TEST(TcpRequestClock, OnlyRequestsThatArriveInTimeCount)
{
    struct Case
    {
        const char* name;
        std::vector<Chunk> chunks;
        std::vector<bool> timely; // what each chunk reports
    };
    const std::string head = kRequest.substr(0, 5);
    const std::string tail = kRequest.substr(5);
    const Case cases[] = {
        {"whole", {{0, kRequest}}, {true}},
        {"two in one segment", {{0, kRequest + kRequest}}, {true}},
        {"in two segments", {{0, head}, {150, tail}}, {false, true}},
        {"the second half too late", {{0, head}, {250, tail}}, {false, false}},
        // One byte every 50 ms: 550 ms for a request.
        {"trickled",
         [&] {
             std::vector<Chunk> c;
             for (size_t i = 0; i < kRequest.size(); ++i)
                 c.push_back({int64_t(50 * i), kRequest.substr(i, 1)});
             return c;
         }(),
         std::vector<bool>(12, false)},
        // A length of 0 is no frame: counting starts over behind it.
        {"after a bad header",
         {{0, std::string("\x00\x01\x00\x00\x00\x00", 6) + kRequest}},
         {true}},
        {"a partial one then a whole one", {{0, head}, {1000, tail + kRequest}}, {false, true}},
    };
    for (const Case& c : cases) {
        TcpRequestClock clock;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const auto& [at, bytes] = c.chunks[i];
            EXPECT_EQ(clock.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), at),
                      c.timely[i])
                << c.name << ", chunk " << i;
        }
    }
}
