// The hand-over of the display state between threads.

#include "monitor/display_channel.h"
#include "monitor_fixture.h"

#include <atomic>
#include <thread>

namespace {

TEST(DisplayChannel, NotifiesOncePerTakeAndOnlyOnChange)
{
    DisplayChannel channel;
    int notified = 0;
    channel.setNotifier([&] { ++notified; });

    channel.modify([](DisplayState&) {});
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(channel.sequence(), 0u);

    channel.modify([](DisplayState& d) { d.tankLevel1 = 40; });
    channel.modify([](DisplayState& d) { d.tankLevel2 = 60; });
    EXPECT_EQ(notified, 1); // the GUI has not taken the first change yet
    uint64_t sequence = 0;
    const DisplayState taken = channel.take(&sequence);
    EXPECT_EQ(sequence, 2u);
    EXPECT_EQ(taken.tankLevel1, 40);
    EXPECT_EQ(taken.tankLevel2, 60);

    channel.modify([](DisplayState& d) { d.tankLevel2 = 60; }); // no change
    EXPECT_EQ(notified, 1);
    channel.modify([](DisplayState& d) { d.tankLevel2 = 61; });
    EXPECT_EQ(notified, 2);
}

TEST(DisplayChannel, ConcurrentWritersAndAReaderSeeWholeChanges)
{
    DisplayChannel channel;
    std::atomic<int> notified{0};
    channel.setNotifier([&] { ++notified; });
    constexpr int kChanges = 2000;

    // Each change sets both levels to the same value: a reader must never
    // see them differ.
    auto writer = [&](int offset) {
        for (int i = 0; i < kChanges; ++i)
            channel.modify([&](DisplayState& d) {
                d.tankLevel1 = offset + i;
                d.tankLevel2 = offset + i;
            });
    };
    std::thread a(writer, 1);
    std::thread b(writer, 100000);
    bool torn = false;
    for (int i = 0; i < kChanges; ++i) {
        const DisplayState d = channel.take();
        torn = torn || d.tankLevel1 != d.tankLevel2;
    }
    a.join();
    b.join();
    EXPECT_FALSE(torn);
    EXPECT_EQ(channel.sequence(), uint64_t(2 * kChanges));
    EXPECT_GE(notified.load(), 1);
}

} // namespace
