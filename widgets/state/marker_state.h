#pragma once
// What a level marker of the water tank shows: hidden, or one of its four
// colours, or blinking between two of them. The numbers are the marker's
// state as the gauge's interface takes it.

#include <cstdint>

enum class MarkerState : int32_t {
    Hidden = 0,
    DarkGreen = 1,     // colour 1
    Green = 2,         // colour 2
    GreenBlinking = 3, // colour 1 / colour 2
    DarkRed = 4,       // colour 3
    Red = 5,           // colour 4
    RedBlinking = 6,   // colour 3 / colour 4
};
