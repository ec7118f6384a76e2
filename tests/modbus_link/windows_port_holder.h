#pragma once
// The second program of the port-in-use test: this test program, started
// with kHoldPortOption and a port name, opens the port through the library,
// writes kHeld (or what COM_Open returned) as its first line and holds the
// port until its standard input closes.

inline constexpr const wchar_t* kHoldPortOption = L"--hold-port";
inline constexpr const char* kHeld = "held";

// Runs the holder; returns its exit code.
int holdPort(const wchar_t* port);
