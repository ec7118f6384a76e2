/*
 * Holds one ParameterSpec per register from 150 to 178, in register order. Each entry gives the
 * register, its code, min, max, factory value and writable flag. parameterSpec finds an entry by
 * position, so the table's order must follow the register numbers exactly. The static table is
 * built once, on the first call.
 */
#include "parameter_table.h"

namespace hlc20 {

const std::array<ParameterSpec, kParamCount>& parameterTable()
{
    static const std::array<ParameterSpec, kParamCount> table = {{
        {150, "odE", 0, 2, 0, true},
        {151, "CPA", 0, 1, 0, true},
        {152, "M9C", 0, 2, 0, true},
        {153, "FrE", 0, 2, 0, true},
        {154, "tAP", 0, 300, 1, true},
        {155, "tio", 0, 180, 30, true},
        {156, "dAL", 0, 1, 1, true},
        {157, "dSh", 0, 1, 1, true},
        {158, "tdU", 0, 1, 1, true},
        {159, "SCd", 10, 450, 30, true},
        {160, "tdr", 0, 10, 1, true},
        {161, "di1", 0, 2, 0, true},
        {162, "di2", 0, 2, 0, true},
        {163, "rSA", 1, 247, 1, true},
        {164, "rSS", 0, 1, 0, true},
        {165, "rSP", 0, 2, 0, true},
        {166, "rSO", 0, 120, 0, true},
        {167, "rPP", 0, 2, 0, true},
        {168, "rAS", 0, 1, 1, true},
        {169, "rSb", 1, 2, 2, true},
        {170, "rPE", 0, 1, 0, true},
        {171, "tbU", 0, 999, 0, false},
        {172, "tC1", 0, 999, 0, false},
        {173, "tC2", 0, 999, 0, false},
        // PPP is shown read-only by the panel, but the device takes a 1 from
        // the line as the order to restore its factory settings.
        {174, "PPP", 0, 1, 0, true},
        {175, "PAS", 0, 999, 417, false},
        {176, "ind", 0, 2, 0, true},
        {177, "rEL", 0, 999, 8, false},
        {178, "M9n", 0, 2, 0, true},
    }};
    return table;
}

std::optional<ParameterSpec> parameterSpec(int reg)
{
    // For example, reg 163 gives index 13, which is rSA with range 1..247; 149 or 179 gives
    // nullopt.
    if (reg < kParamFirst || reg > kParamLast)
        return std::nullopt;
    return parameterTable()[size_t(reg - kParamFirst)];
}

} // namespace hlc20
