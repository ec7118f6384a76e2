#pragma once
// Our own texts of a Modbus/TCP link that broke and is being mended
// (foundation/own_strings_link.cpp).

#include "foundation/language.h"

namespace text_id {

// The state label while the poll cycle re-opens a broken TCP link.
constexpr unsigned kLinkLostReconnecting = string_table::kLinkFirst + 0;
// The state label once the poll cycle ended on an internal fault.
constexpr unsigned kPollStopped = string_table::kLinkFirst + 1;

} // namespace text_id
