#pragma once
// Waiting for a condition that another thread or process brings about: a
// generous deadline of real time, checked every millisecond, so a loaded
// machine only makes the test slower, never wrong.

#include <chrono>
#include <thread>

template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
