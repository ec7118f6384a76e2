#include "params/param_catalogue.h"

#include "station/register_map.h"

namespace param_catalogue {

namespace {

ParameterEntry entry(uint32_t reg, unsigned nameId, int32_t min, int32_t max, int32_t factory,
                     bool editable = true)
{
    // The description text always follows the name in the string table.
    return {reg, nameId, nameId + 1, ValueKind::Integer, min, max, factory, editable};
}

} // namespace

std::vector<ParameterGroup> build(int /*firmwareVersion*/)
{
    // Every version of the controller keeps the same 29 registers; the
    // version is taken so that a later one can differ without a new interface.
    constexpr bool kReadOnly = false;
    std::vector<ParameterGroup> groups = {
        {299,
         true,
         {
             entry(150, 300, 0, 2, 0),   // odE
             entry(151, 302, 0, 1, 0),   // CPA
             entry(152, 304, 0, 2, 0),   // M9C
             entry(153, 306, 0, 2, 0),   // FrE
             entry(154, 308, 0, 300, 1), // tAP
             entry(155, 310, 0, 180, 30) // tio
         }},
        {312,
         false,
         {
             entry(156, 313, 0, 1, 1),     // dAL
             entry(157, 315, 0, 1, 1),     // dSh
             entry(158, 317, 0, 1, 1),     // tdU
             entry(159, 319, 10, 450, 30), // SCd
             entry(160, 321, 0, 10, 1),    // tdr
             entry(161, 323, 0, 2, 0),     // di1
             entry(162, 325, 0, 2, 0),     // di2
         }},
        {327,
         false,
         {
             entry(163, 328, 1, 247, 1), // rSA
             entry(164, 330, 0, 1, 0),   // rSS
             entry(165, 332, 0, 2, 0),   // rSP
             entry(166, 334, 0, 120, 0), // rSO
             entry(167, 336, 0, 2, 0),   // rPP
             entry(168, 338, 0, 1, 1),   // rAS
             entry(169, 340, 1, 2, 2),   // rSb
             entry(170, 342, 0, 1, 0),   // rPE
         }},
        {344,
         false,
         {
             entry(171, 345, 0, 999, 0, kReadOnly),   // tbU
             entry(172, 347, 0, 999, 0, kReadOnly),   // tC1
             entry(173, 349, 0, 999, 0, kReadOnly),   // tC2
             entry(174, 351, 0, 1, 0, kReadOnly),     // PPP
             entry(175, 353, 0, 999, 417, kReadOnly), // PAS
             entry(176, 355, 0, 2, 0),                // ind
             entry(177, 357, 0, 999, 8, kReadOnly),   // rEL
             entry(178, 359, 0, 2, 0),                // M9n
         }},
    };
    static_assert(reg::kFirstParameter == 150 && reg::kParameterCount == 29);
    return groups;
}

} // namespace param_catalogue
