#pragma once
// What an indicator lamp shows. The main window draws it; the telemetry
// publishes it.

#include <cstdint>

enum class LampState : uint8_t { Off, On, Blinking };
