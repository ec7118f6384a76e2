/*
 * Turns one control line into one answer line. The line is split on whitespace, the first word
 * picks the command, and the number of words after it must match that command exactly. Arguments
 * are range-checked before the device is touched. Every read or change then runs inside
 * device.locked, whose callback gets the DeviceModel and the FaultSettings and whose return is the
 * answer. The answer is built by ok or error, and quit or exit only set a flag in the result for
 * the caller to act on.
 */
#include "control_commands.h"

#include "device_registers.h"
#include "simulated_device.h"
#include "text_numbers.h"

#include <cstdio>
#include <sstream>
#include <vector>

namespace hlc20 {

namespace {

// Splits on any run of whitespace, so leading, trailing or doubled spaces and tabs give no empty
// words; a blank line gives an empty vector.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// on/off and the synonyms people type.
int parseSwitch(const std::string& s)
{
    if (s == "on" || s == "1" || s == "yes" || s == "active")
        return 1;
    if (s == "off" || s == "0" || s == "no" || s == "inactive")
        return 0;
    // Matching is exact and case-sensitive, so "On" or "ON" land here, and each caller turns -1
    // into its usage error.
    return -1;
}

ControlResult ok(const std::string& value = {})
{
    // An empty value gives the bare "ok", so commands with nothing to report all answer the same
    // way.
    return {value.empty() ? "ok" : "ok " + value};
}

ControlResult error(const std::string& why)
{
    return {"error " + why};
}

std::string fixed(double v)
{
    char buf[32];
    // One decimal place, e.g. 42.36 becomes "42.4"; snprintf truncates rather than write past the
    // buffer.
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

} // namespace

const char* controlCommandHelp()
{
    // Lists the commands handled by runControlCommand with their argument ranges; the "help"
    // command there answers with a separate one-line list of names.
    return "  get REG                 current value of holding register REG (0..65535)\n"
           "  get-input REG           current value of input register REG\n"
           "  set REG VALUE           holding register REG reads VALUE until released;\n"
           "                          a parameter (150..178) is stored, no range check\n"
           "  set-input REG VALUE     the same for input register 0 or 1\n"
           "  release REG|all         measured registers follow the station again\n"
           "  alarm BIT on|off        raise or clear alarm BIT (0..31); off also\n"
           "                          releases a latched dry run, remote stop or\n"
           "                          heat overload\n"
           "  silent on|off           stop hearing requests (cable pulled) / hear again\n"
           "  bad-checksum on|off     answers leave with a wrong CRC/LRC (TCP: a\n"
           "                          wrong transaction id)\n"
           "  delay MS                answers leave MS real milliseconds late (0 = at once)\n"
           "  exception REG CODE|off  any request touching REG gets exception CODE\n"
           "  exception clear         no forced exceptions\n"
           "  input 1|2 active|inactive  external control input (contact closed/open)\n"
           "  level PERCENT           tank level (the tank the top sensors watch)\n"
           "  source PERCENT          source well level (filling mode)\n"
           "  inflow FACTOR           scale the inflow/consumption, 0..10 (1 = normal)\n"
           "  advance MS              move device time on by MS (up to a day) at once\n"
           "  restart                 as command 88: silent for the restart time\n"
           "  status                  one line: device time, levels, pumps, alarms, whether\n"
           "                          it answers, its address\n"
           "  help                    this list\n"
           "  quit                    end the simulator\n";
}

ControlResult runControlCommand(SimulatedDevice& device, const std::string& line)
{
    const std::vector<std::string> w = words(line);
    if (w.empty())
        return error("empty command (try help)");
    const std::string& cmd = w[0];
    // Each branch below demands an exact count of arguments, so one word too many or too few falls
    // through to the unknown-command error at the end.
    const size_t args = w.size() - 1;
    long reg = 0;
    long value = 0;

    // Only the names fit here, because every answer must be a single line; the full text is
    // controlCommandHelp.
    if (cmd == "help")
        return ok("commands: get get-input set set-input release alarm silent bad-checksum "
                  "delay exception input level source inflow advance restart status quit");
    if (cmd == "quit" || cmd == "exit") {
        ControlResult r = ok();
        r.quit = true;
        return r;
    }
    if ((cmd == "get" || cmd == "get-input") && args == 1) {
        if (!parseInteger(w[1], 0, 65535, &reg))
            return error("register must be a number from 0 to 65535");
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            uint16_t v = 0;
            // The register is read through the same readHolding/readInput path a Modbus master
            // uses, so pins and the register map apply; any non-zero exception code is reported as
            // "not in the map".
            const uint8_t e =
                cmd == "get" ? m.readHolding(int(reg), 1, &v) : m.readInput(int(reg), 1, &v);
            if (e != 0)
                return error("register " + w[1] + " is not in the map");
            return ok(std::to_string(v));
        });
    }
    if ((cmd == "set" || cmd == "set-input") && args == 2) {
        if (!parseInteger(w[1], 0, 65535, &reg))
            return error("register must be a number from 0 to 65535");
        // Negative values give the signed view of the same bits, e.g. -1 is stored as uint16_t
        // 65535, as a master writing -1 would send.
        if (!parseInteger(w[2], -32768, 65535, &value))
            return error("value must be a number from -32768 to 65535");
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            // For a parameter, pin stores the value rather than pinning it (see DeviceModel::pin).
            // pinInput accepts only the two input registers.
            const bool done = cmd == "set" ? m.pin(int(reg), uint16_t(value))
                                           : m.pinInput(int(reg), uint16_t(value));
            return done ? ok() : error("register " + w[1] + " is not in the map");
        });
    }
    if (cmd == "release" && args == 1) {
        // "all" is tested before number parsing, which would otherwise refuse it.
        if (w[1] == "all")
            return device.locked([](DeviceModel& m, FaultSettings&) {
                m.unpinAll();
                return ok();
            });
        if (!parseInteger(w[1], 0, 65535, &reg))
            return error("register must be a number from 0 to 65535 or all");
        // Releasing a register that was never pinned, or is not in the map, still answers ok.
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            m.unpin(int(reg));
            return ok();
        });
    }
    if (cmd == "alarm" && args == 2) {
        const int on = parseSwitch(w[2]);
        // The bit and the switch word are both checked before locking, and either failing gives
        // the same usage answer.
        if (!parseInteger(w[1], 0, kAlarmCount - 1, &value) || on < 0)
            return error("usage: alarm BIT on|off, BIT from 0 to 31");
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            // Switching off also clears the station's latch for that bit (see
            // DeviceModel::forceAlarm).
            m.forceAlarm(int(value), on == 1);
            return ok();
        });
    }
    if ((cmd == "silent" || cmd == "bad-checksum") && args == 1) {
        const int on = parseSwitch(w[1]);
        if (on < 0)
            return error("usage: " + cmd + " on|off");
        return device.locked([&](DeviceModel&, FaultSettings& f) {
            (cmd == "silent" ? f.silent : f.badChecksum) = on == 1;
            return ok();
        });
    }
    if (cmd == "delay" && args == 1) {
        if (!parseInteger(w[1], 0, 600000, &value))
            return error("delay must be a number of milliseconds from 0 to 600000");
        return device.locked([&](DeviceModel&, FaultSettings& f) {
            f.delayMs = int(value);
            return ok();
        });
    }
    // This test runs before the two-argument form; with a single argument only "clear" is
    // accepted, and anything else falls to the final error.
    if (cmd == "exception" && args == 1 && w[1] == "clear") {
        return device.locked([](DeviceModel&, FaultSettings& f) {
            f.exceptions.clear();
            return ok();
        });
    }
    if (cmd == "exception" && args == 2) {
        if (!parseInteger(w[1], 0, 65535, &reg))
            return error("register must be a number from 0 to 65535");
        // "off" is tested first so it is never parsed. A code of 0 is refused, as 0 means no
        // exception in the model's answers.
        if (w[2] != "off" && !parseInteger(w[2], 1, 255, &value))
            return error("exception code must be a number from 1 to 255 or off");
        return device.locked([&](DeviceModel&, FaultSettings& f) {
            if (w[2] == "off")
                f.exceptions.erase(int(reg));
            else
                f.exceptions[int(reg)] = uint8_t(value);
            return ok();
        });
    }
    if (cmd == "input" && args == 2) {
        const int on = parseSwitch(w[2]);
        if (!parseInteger(w[1], 1, 2, &value) || on < 0)
            return error("usage: input 1|2 active|inactive");
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            // The user's input 1 or 2 becomes the station's index 0 or 1.
            m.station().setInputActive(int(value) - 1, on == 1);
            return ok();
        });
    }
    if ((cmd == "level" || cmd == "source" || cmd == "inflow") && args == 1) {
        double v = 0;
        // level and source are percentages up to 100 and inflow a factor up to 10; the error text
        // repeats the bound chosen here.
        const double hi = cmd == "inflow" ? 10.0 : 100.0;
        if (!parseReal(w[1], 0.0, hi, &v))
            return error(cmd + " must be a number from 0 to " + (cmd == "inflow" ? "10" : "100"));
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            if (cmd == "level")
                m.station().setTankLevel(v);
            else if (cmd == "source")
                m.station().setSourceLevel(v);
            else
                m.station().setInflowFactor(v);
            return ok();
        });
    }
    if (cmd == "advance" && args == 1) {
        // The model steps the station in fixed steps, so a large value means many steps run within
        // this one call while the callback holds the model.
        if (!parseInteger(w[1], 0, 24L * 3600 * 1000, &value))
            return error("advance takes milliseconds from 0 to 86400000 (a day)");
        return device.locked([&](DeviceModel& m, FaultSettings&) {
            m.advance(value);
            return ok();
        });
    }
    if (cmd == "restart" && args == 0) {
        return device.locked([](DeviceModel& m, FaultSettings&) {
            // The model stops answering for its restart time; line parameters changed meanwhile
            // take effect when the restart finishes.
            m.restart();
            return ok();
        });
    }
    if (cmd == "status" && args == 0) {
        return device.locked([](DeviceModel& m, FaultSettings& f) {
            const StationProcess& s = m.station();
            // "0x", eight hex digits and the terminator take 11 of the 16 bytes.
            char alarms[16];
            std::snprintf(alarms, sizeof alarms, "0x%08X", unsigned(m.alarmWord()));
            std::string r = "time=" + std::to_string(m.nowMs()) +
                            "ms level=" + fixed(s.tankLevel()) +
                            " source=" + fixed(s.sourceLevel()) +
                            " pump1=" + (s.pumpRunning(0) ? "on" : "off") +
                            " pump2=" + (s.pumpRunning(1) ? "on" : "off") + " alarms=" + alarms +
                            " answering=" + (m.answering() && !f.silent ? "yes" : "no") +
                            " address=" + std::to_string(m.comm().address);
            return ok(r);
        });
    }
    // The line as received is quoted back, so the client sees which input was refused.
    return error("unknown command or wrong arguments: '" + line + "' (try help)");
}

} // namespace hlc20
