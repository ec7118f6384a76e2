#pragma once
// The rules of the database window's recording options and maximum edits:
// what a typed text becomes.

#include <QString>
#include <cstdint>
#include <optional>

namespace record_options {
constexpr uint32_t kMinInterval = 1;
constexpr uint32_t kMaxInterval = 86400;

// The interval a text of the interval edit stands for: an unsigned whole
// number, 0 taken as 1 and anything above 86400 as 86400. Nothing for a
// text that is not an unsigned whole number (the operator is told, the
// value stays as it was).
std::optional<uint32_t> parseInterval(const QString& text);

// A maximum edit's number (engineering units); nothing for a text that is
// not a finite number. "." and "," both separate the decimals.
std::optional<float> parseMaximum(const QString& text);
// The text a maximum edit shows for `value`: up to 6 significant digits.
QString maximumText(float value);
} // namespace record_options
