#pragma once
// Our own texts of a Modbus/TCP link that broke and is being mended
// (app/own_strings_link.cpp).

#include "foundation/language.h"

namespace text_id {

// The state label while the poll cycle re-opens a broken TCP link.
constexpr unsigned kLinkLostReconnecting = string_table::kLinkFirst + 0;

} // namespace text_id
