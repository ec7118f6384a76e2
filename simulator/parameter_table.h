#pragma once
// The 29 configuration registers 150..178: range, factory value and whether
// the device accepts a write from the line.

#include <array>
#include <cstdint>
#include <optional>

namespace hlc20 {

struct ParameterSpec
{
    int reg;
    const char* code; // three letters, as the faceplate shows them
    int16_t min;
    int16_t max;
    int16_t factory;
    bool writable; // false: counters, access code and device version
};

constexpr int kParamFirst = 150;
constexpr int kParamCount = 29;
constexpr int kParamLast = kParamFirst + kParamCount - 1;

// Registers by name, for the code that acts on them.
enum ParamReg : int {
    kParamOde = 150, // operating mode: 0 manual, 1 drainage, 2 filling
    kParamCpa = 151,
    kParamM9c = 152, // motor-protection relay attached
    kParamFre = 153, // second relay: 0 alarm relay, 1 second pump, 2 alternating pumps
    kParamTap = 154, // auto-restart time, minutes
    kParamTio = 155,
    kParamDal = 156, // alarm-level sensor enabled
    kParamDsh = 157, // dry-run sensor enabled
    kParamTdu = 158, // sensor type: 0 conductive, 1 pressure switch
    kParamScd = 159, // sensitivity of conductive sensors, kOhm
    kParamTdr = 160, // sensor response delay, s
    kParamDi1 = 161, // external input 1: 0 off, 1 allowed when closed, 2 when open
    kParamDi2 = 162,
    kParamRsa = 163, // communication address
    kParamRss = 164, // speed: 0 9600, 1 19200
    kParamRsp = 165,
    kParamRso = 166,
    kParamRpp = 167,
    kParamRas = 168, // protocol: 0 ASCII, 1 RTU
    kParamRsb = 169, // stop bits
    kParamRpe = 170, // parity: 0 off, 1 even
    kParamTbu = 171, // days in operation
    kParamTc1 = 172, // pump 1 running days
    kParamTc2 = 173, // pump 2 running days
    kParamPpp = 174, // 1 = reset to factory settings
    kParamPas = 175,
    kParamInd = 176,
    kParamRel = 177,
    kParamM9n = 178, // rated line voltage: 0 380 V, 1 400 V, 2 415 V
};

const std::array<ParameterSpec, kParamCount>& parameterTable();
// The entry of register `reg`, if it is one of the 29.
std::optional<ParameterSpec> parameterSpec(int reg);

} // namespace hlc20
