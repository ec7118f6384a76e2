#pragma once
// IPv4 addresses as the settings record holds them (one 32-bit value, the
// first octet in the high byte) and as the operator reads and types them.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace ipv4 {

// The four octets, the first (high) one first.
std::array<int, 4> octets(uint32_t address);

// Dotted-decimal form: "192.168.0.10".
QString text(uint32_t address);

// The address typed as four dotted decimal octets (blanks around the whole
// allowed) that names one host; nothing for anything else, including "this
// network" (0.x.x.x) and multicast, reserved and broadcast addresses (224
// and above), which a device cannot have.
std::optional<uint32_t> hostFromText(const QString& text);

} // namespace ipv4
