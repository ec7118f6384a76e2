#pragma once
// Our own texts of a Modbus/TCP link that broke and is being mended
// (foundation/own_strings_link.cpp).

#include "foundation/language.h"

namespace text_id {

// The state label while the poll cycle re-opens a broken TCP link.
constexpr unsigned kLinkLostReconnecting = string_table::kLinkFirst + 0;
// The state label once the poll cycle ended on an internal fault.
constexpr unsigned kPollStopped = string_table::kLinkFirst + 1;
// The state label while the link is open but the device does not answer.
constexpr unsigned kLinkNoAnswer = string_table::kLinkFirst + 2;

// What to do after a failed connect, appended to the maker's message.
constexpr unsigned kPortOpenAdvice = string_table::kLinkFirst + 3; // %1 device, %2 reason
constexpr unsigned kNoSuchDevice = string_table::kLinkFirst + 4;
constexpr unsigned kPortDidNotOpen = string_table::kLinkFirst + 5;
constexpr unsigned kTcpAdvice = string_table::kLinkFirst + 6; // %1 address, %2 port, %3 reason
constexpr unsigned kTcpRefused = string_table::kLinkFirst + 7;
constexpr unsigned kTcpTimedOut = string_table::kLinkFirst + 8;
constexpr unsigned kTcpNoRoute = string_table::kLinkFirst + 9;
// %1 first register, %2 device address, %3 the port or address:port.
constexpr unsigned kRequestAdvice = string_table::kLinkFirst + 10;

} // namespace text_id
