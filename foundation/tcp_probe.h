#pragma once
// Why a Modbus/TCP connection failed. The library reports only that it did
// (no errno crosses its ABI); after a failed open the connect window asks
// the system once more, with a connection of its own that it closes at once,
// so the operator reads "refused", "timed out" or "no route" instead of
// guessing.

#include <QString>
#include <cstdint>

// The errno of a TCP connection to `ipv4` (dotted) and `port`, tried for at
// most `timeoutMs`: 0 when it connected, ETIMEDOUT when nothing answered in
// time, EINVAL for an address that is not IPv4.
int probeTcpConnect(const QString& ipv4, uint16_t port, int timeoutMs);
