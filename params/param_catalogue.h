#pragma once
// The catalogue of the controller's 29 configuration registers 150..178: four
// groups in the order of the editor's grid, which is also the order in which
// the editor reads, writes, saves and loads them (ascending registers).
//
// Fixed in the program; the device does not describe itself, and every
// firmware version 1..10 has the same catalogue.

#include <cstdint>
#include <vector>

enum class ValueKind { Integer, OneDecimal, TwoDecimals };

struct ParameterEntry
{
    uint32_t reg;
    unsigned nameId;        // "code : name"
    unsigned descriptionId; // may be an empty text
    ValueKind kind;
    int32_t min; // inclusive, register units
    int32_t max;
    int32_t factory;
    bool editable; // false: shown greyed, never written to the device
};

struct ParameterGroup
{
    unsigned captionId;
    bool expanded; // as the grid first shows it
    std::vector<ParameterEntry> entries;
};

namespace param_catalogue {

constexpr int kFirstFirmware = 1;
constexpr int kLastFirmware = 10;

// The catalogue for `firmwareVersion` (1..10; any other number gets the same).
std::vector<ParameterGroup> build(int firmwareVersion);

} // namespace param_catalogue
