#pragma once
// Asking the operator for a colour. Windows call it through this interface so
// that tests can answer without a dialog.

#include <cstdint>
#include <optional>

class ColorChooser
{
public:
    virtual ~ColorChooser() = default;
    // The colour chosen (COLORREF), or nothing when the operator cancelled.
    // `initial` is the colour the chooser opens with.
    virtual std::optional<uint32_t> chooseColor(uint32_t initial) = 0;
};
