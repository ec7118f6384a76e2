/*
 * Turns the simulator's command line into SimOptions and produces its help text. parseSimOptions
 * walks the arguments once and accepts both '--name value' and '--name=value'. It checks each
 * value against its range and stores it in the transport, device or fault part of the options. A
 * repeated option overwrites the earlier one, except --param and --alarm, which accumulate, and
 * --exception, which keeps one code per register. After the loop it checks the options that depend
 * on each other and fills in the defaults that depend on the chosen framing. The first error stops
 * parsing and returns nullopt.
 */
#include "sim_options.h"

#include "client_places.h"
#include "control_commands.h"
#include "device_registers.h"
#include "parameter_table.h"
#include "text_numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace hlc20 {

namespace {

// "A=B" with both parts numbers in their ranges.
bool parsePair(const std::string& s, long lo1, long hi1, long lo2, long hi2, long* a, long* b)
{
    // Splits at the first '=', so '150=-3' gives REG 150 and VALUE -3. A missing '=' fails, and so
    // does either part outside its own bounds.
    const size_t eq = s.find('=');
    return eq != std::string::npos && parseInteger(s.substr(0, eq), lo1, hi1, a) &&
           parseInteger(s.substr(eq + 1), lo2, hi2, b);
}

// Shared wording for the error messages: range(1, 247) gives 'a number from 1 to 247'.
std::string range(long lo, long hi)
{
    return "a number from " + std::to_string(lo) + " to " + std::to_string(hi);
}

} // namespace

// The limits quoted in the text come from the same constants the server uses, so the help follows
// them when they change.
std::string simHelpText()
{
    std::string t =
        "Usage: hlc20-sim [options]\n"
        "\n"
        "A simulated HLC-20 pump-station controller on Modbus/TCP and/or on a\n"
        "pseudo-terminal speaking Modbus RTU or ASCII. Without options it runs the\n"
        "demonstration station (a drainage sump that fills and empties about twice a\n"
        "minute, with a motor-protection relay) on Modbus/TCP at 127.0.0.1:5020.\n"
        "\n"
        "At start it prints 'tcp-port N' and/or 'pty-path PATH', then 'ready', on\n"
        "standard output; everything else it says goes to standard error.\n"
        "\n"
        "Transports (both may be given; without either, --tcp 5020):\n"
        "  --tcp PORT              Modbus/TCP on PORT (0 = any free port)\n"
        "  --bind ADDRESS          listen address for --tcp (default 127.0.0.1)\n"
        "  --pty rtu|ascii         create a pseudo-terminal and speak RTU or ASCII on it\n"
        "  --link PATH             with --pty: also place a symlink to it at PATH\n"
        "  --line-rate             with --pty: behave like a real RS-485 line at the\n"
        "                          device's speed and framing: a request counts only\n"
        "                          once its characters have crossed the line (and, in\n"
        "                          RTU, 3.5 silent characters have followed it), the\n"
        "                          answer leaves after the turnaround, character by\n"
        "                          character at line speed, and a master that sends\n"
        "                          while the device answers collides with it: both\n"
        "                          frames are lost, and standard error says so\n"
        "  --turnaround-ms MS      with --line-rate: from a request's reception to its\n"
        "                          answer (default 5, fractions allowed)\n"
        "  --idle-timeout S        close a TCP connection that sent no request for S\n"
        "                          seconds (default " +
        std::to_string(kDefaultIdleTimeoutMs / 1000) +
        ", fractions allowed, 0 = never)\n"
        "                          At most " +
        std::to_string(kMaxTcpClients) +
        " TCP clients at a time: a further one takes\n"
        "                          the place of one that never sent a whole request\n"
        "                          (the one connected longest), else of the one whose\n"
        "                          last request is oldest. A request counts only when\n"
        "                          it arrives within " +
        std::to_string(kTcpFrameTimeMs) +
        " ms: bytes trickled in keep no place.\n"
        "\n"
        "Device:\n"
        "  --address N             slave address, 1..247 (default 1); only it is answered\n"
        "  --firmware N            firmware version (register 1), 0..65535 (default 3)\n"
        "  --baud 9600|19200       line speed of the device (default 9600)\n"
        "  --stop-bits 1|2         stop bits (default 2)\n"
        "  --parity none|even      parity (default none)\n"
        "  --data-bits 7|8         data bits (default 8 for RTU, 7 for ASCII)\n"
        "                          On the pty the device answers only when the master\n"
        "                          set the same speed and stop bits (and data bits and\n"
        "                          parity where the terminal keeps them; Linux ptys do\n"
        "                          not). A different framing is never answered.\n"
        "  --factory               start with factory settings instead of the\n"
        "                          demonstration station: manual mode (nothing pumps, so\n"
        "                          the tank fills up to its alarm level), pressure\n"
        "                          sensors, no relay, empty event log\n"
        "  --param REG=VALUE       set parameter REG (150..178) at start, no range check\n"
        "\n"
        "Process model:\n"
        "  --seed N                seed of the station's randomness (default 1); the same\n"
        "                          seed and time give the same station\n"
        "  --time-scale X          device time runs X times faster than real time\n"
        "                          (default 1, up to 10000)\n"
        "  --restart-ms MS         device-time silence after the restart command 88\n"
        "                          (default 2000)\n"
        "\n"
        "Faults at start (all can be changed while running):\n"
        "  --silent                hear nothing until 'silent off'\n"
        "  --bad-checksum          answer with a wrong CRC/LRC\n"
        "  --delay-ms MS           answer MS milliseconds (real time) late\n"
        "  --exception REG=CODE    answer exception CODE to any request touching REG\n"
        "  --alarm BIT             raise alarm BIT (0..31)\n"
        "\n"
        "Control channel (one command per line, one answer line each: 'ok [value]'\n"
        "or 'error reason'):\n"
        "  standard input          always, unless --no-stdin\n"
        "  --control-socket PATH   also on a Unix stream socket at PATH; at most " +
        std::to_string(kMaxControlClients) +
        "\n"
        "                          clients, a further one replaces the one idle longest.\n"
        "                          A socket client that leaves more than " +
        std::to_string(kMaxControlOutput / 1024) +
        " KiB of\n"
        "                          answers unread is disconnected; on standard output\n"
        "                          such answers are dropped.\n"
        "  --no-stdin              ignore standard input\n"
        "  --verbose               log every request to standard error\n"
        "  -h, --help              this text\n"
        "\n"
        "Control commands:\n";
    // The command list comes from the control channel's own help text, so it is written in one
    // place.
    t += controlCommandHelp();
    t += "\n"
         "Registers: holding 0 = 16, 1 = firmware; 75 and 260..339 the event log;\n"
         "100..113 sensors, inputs, dry-run delay, motor currents, voltages, insulation;\n"
         "120..131 relay settings, heat, relay state; 150..178 parameters; 237 command\n"
         "(1 pump off, 2 automatic, 88 restart); 240..242 status and alarms. Input\n"
         "registers 0 = 17, 1 = firmware. Anything else answers exception 2; a write\n"
         "out of range exception 3, to a read-only register exception 2.\n"
         "Status 240: bit 0 fault, 1 pump relay 1, 2 second relay, 3 auto-restart\n"
         "pending, 6 hysteresis; bits 8..15 two per sensor (DR, BL, TL, AL): 3 wet,\n"
         "0 dry, 1 getting wet, 2 drying (the response delay tdr not yet over).\n"
         "\n"
         "Example: hlc20-sim --pty rtu --link /tmp/hlc20 --time-scale 10\n";
    return t;
}

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string* error)
{
    // Defaults come from the member initialisers of SimOptions and of the structures it holds.
    SimOptions o;
    // Kept apart until the end because the default depends on whether ASCII was chosen, which
    // --pty may set later on the line.
    std::optional<int> dataBits;
    // Returns nullopt so every error path can be written as 'return fail(...)'; the nullopt
    // converts to the function's optional result.
    auto fail = [&](const std::string& message) {
        *error = message + " (see --help)";
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only arguments starting with '--' are split at '=', so '-h=1' stays whole and is
        // reported as unknown. The split is at the first '=', so '--param=150=3' keeps '150=3' as
        // its value.
        if (const size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Fetches the option's value, from "--name=value" or the next argument.
        std::string value;
        // Takes the next argument even if it begins with '-', so '--bind --tcp' uses '--tcp' as
        // the address. It advances i, so the loop does not visit that argument again.
        auto needValue = [&]() {
            if (inlineValue) {
                value = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        // An option is accepted only if its name is in this flag list or in kValued, and it also
        // needs its own branch below. Adding an option means adding it in both places.
        const bool flag = name == "-h" || name == "--help" || name == "--factory" ||
                          name == "--silent" || name == "--bad-checksum" || name == "--no-stdin" ||
                          name == "--verbose" || name == "--line-rate";
        static const char* const kValued[] = {
            "--tcp",        "--bind",           "--pty",          "--link",
            "--address",    "--firmware",       "--baud",         "--stop-bits",
            "--parity",     "--data-bits",      "--param",        "--seed",
            "--time-scale", "--restart-ms",     "--delay-ms",     "--exception",
            "--alarm",      "--control-socket", "--idle-timeout", "--turnaround-ms"};
        bool valued = false;
        for (const char* v : kValued)
            valued = valued || name == v;
        // The checks run in this order: a word without a leading '-', a name in neither list, a
        // flag given an '=value', and a valued option at the end of the line with no value left.
        if (name.rfind("-", 0) != 0) {
            return fail("unexpected argument '" + name + "'");
        } else if (!flag && !valued) {
            return fail("unknown option '" + name + "'");
        } else if (flag) {
            if (inlineValue)
                return fail("option " + name + " takes no value");
        } else if (!needValue()) {
            return fail("option " + name + " needs a value");
        }
        // Scratch results for parseInteger and parsePair.
        long n = 0;
        long m = 0;
        if (name == "-h" || name == "--help") {
            o.help = true;
        } else if (name == "--tcp") {
            if (!parseInteger(value, 0, 65535, &n))
                return fail("--tcp: '" + value + "' is not a port (" + range(0, 65535) + ")");
            o.tcp = true;
            o.tcpPort = int(n);
        } else if (name == "--idle-timeout") {
            double seconds = 0;
            // Seconds become rounded milliseconds: 2.5 gives 2500. A value like 0.0004 would round
            // to 0, so it is raised to 1. Only an exact 0 turns the limit off.
            if (!parseReal(value, 0, 86400, &seconds))
                return fail("--idle-timeout: '" + value +
                            "' is not a number of seconds from 0 to 86400");
            // Any limit above zero stays one, however small.
            o.idleTimeoutMs = seconds > 0 ? std::max<int64_t>(1, int64_t(seconds * 1000 + 0.5)) : 0;
        } else if (name == "--bind") {
            if (value.empty())
                return fail("--bind needs an address");
            o.bindAddress = value;
        } else if (name == "--pty") {
            if (value != "rtu" && value != "ascii")
                return fail("--pty: '" + value + "' is not rtu or ascii");
            o.pty = true;
            // This choice also settles the data-bit default applied after the loop, unless
            // --data-bits overrides it.
            o.device.comm.ascii = value == "ascii";
        } else if (name == "--line-rate") {
            o.lineRate = true;
        } else if (name == "--turnaround-ms") {
            // Parsed straight into the option, fractions allowed; a failed parse returns before
            // the options are used.
            if (!parseReal(value, 0, 10000, &o.turnaroundMs))
                return fail("--turnaround-ms: '" + value + "' is not a number from 0 to 10000");
        } else if (name == "--link") {
            if (value.empty())
                return fail("--link needs a path");
            o.linkPath = value;
        } else if (name == "--address") {
            if (!parseInteger(value, 1, 247, &n))
                return fail("--address: '" + value + "' is not " + range(1, 247));
            o.device.comm.address = int(n);
        } else if (name == "--firmware") {
            if (!parseInteger(value, 0, 65535, &n))
                return fail("--firmware: '" + value + "' is not " + range(0, 65535));
            o.device.firmware = int(n);
        } else if (name == "--baud") {
            if (value != "9600" && value != "19200")
                return fail("--baud: '" + value + "' is not 9600 or 19200");
            // The value was already matched against the two allowed strings, so atoi sees only
            // '9600' or '19200'.
            o.device.comm.baud = std::atoi(value.c_str());
        } else if (name == "--stop-bits") {
            if (value != "1" && value != "2")
                return fail("--stop-bits: '" + value + "' is not 1 or 2");
            o.device.comm.stopBits = value == "1" ? 1 : 2;
        } else if (name == "--parity") {
            if (value != "none" && value != "even")
                return fail("--parity: '" + value + "' is not none or even");
            o.device.comm.evenParity = value == "even";
        } else if (name == "--data-bits") {
            if (value != "7" && value != "8")
                return fail("--data-bits: '" + value + "' is not 7 or 8");
            // Only recorded here; it is applied to the device after the loop.
            dataBits = value == "7" ? 7 : 8;
        } else if (name == "--factory") {
            o.device.factory = true;
        } else if (name == "--param") {
            // REG is limited to the parameter block and VALUE to the signed 16-bit range, without
            // each parameter's own limits. Each --param adds an entry, kept in command-line order.
            if (!parsePair(value, kParamFirst, kParamLast, -32768, 32767, &n, &m))
                return fail("--param: '" + value + "' is not REG=VALUE with REG " +
                            range(kParamFirst, kParamLast) + " and VALUE " + range(-32768, 32767));
            o.device.parameters.emplace_back(int(n), int(m));
        } else if (name == "--seed") {
            unsigned long long s = 0;
            // For an unsigned target, from_chars rejects a sign, so '-1' fails. The end-pointer
            // test rejects trailing text such as '12x', and ec reports a value too large for 64
            // bits.
            const auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
            if (ec != std::errc() || p != value.data() + value.size())
                return fail("--seed: '" + value + "' is not a non-negative number");
            o.device.seed = s;
        } else if (name == "--time-scale") {
            double x = 0;
            // parseReal's range includes 0, so the extra test rules it out; device time must move.
            if (!parseReal(value, 0, 10000, &x) || x <= 0)
                return fail("--time-scale: '" + value +
                            "' is not a number above 0 and at most 10000");
            o.timeScale = x;
        } else if (name == "--restart-ms") {
            if (!parseInteger(value, 0, 600000, &n))
                return fail("--restart-ms: '" + value + "' is not " + range(0, 600000));
            o.device.restartMs = int(n);
        } else if (name == "--silent") {
            o.faults.silent = true;
        } else if (name == "--bad-checksum") {
            o.faults.badChecksum = true;
        } else if (name == "--delay-ms") {
            if (!parseInteger(value, 0, 600000, &n))
                return fail("--delay-ms: '" + value + "' is not " + range(0, 600000));
            o.faults.delayMs = int(n);
        } else if (name == "--exception") {
            // A later --exception for the same register replaces the earlier code.
            if (!parsePair(value, 0, 65535, 1, 255, &n, &m))
                return fail("--exception: '" + value +
                            "' is not REG=CODE with REG 0..65535 and CODE 1..255");
            o.faults.exceptions[int(n)] = uint8_t(m);
        } else if (name == "--alarm") {
            // Bits run from 0 to kAlarmCount - 1. Repeats are kept as given.
            if (!parseInteger(value, 0, kAlarmCount - 1, &n))
                return fail("--alarm: '" + value + "' is not " + range(0, kAlarmCount - 1));
            o.alarms.push_back(int(n));
        } else if (name == "--control-socket") {
            if (value.empty())
                return fail("--control-socket needs a path");
            o.controlSocket = value;
        } else if (name == "--no-stdin") {
            o.stdinControl = false;
        } else if (name == "--verbose") {
            o.verbose = true;
        } else {
            // Reached only by a name that is in one of the lists above but has no branch of its
            // own.
            return fail("unknown option '" + name + "'");
        }
    }
    // Checked after the loop so that related options may appear in any order.
    if (!o.linkPath.empty() && !o.pty)
        return fail("--link needs --pty");
    if (o.lineRate && !o.pty)
        return fail("--line-rate needs --pty");
    // With no transport chosen, TCP is used; tcpPort keeps its default unless --tcp set it.
    if (!o.tcp && !o.pty)
        o.tcp = true;
    // An explicit --data-bits wins. Otherwise ASCII framing gets 7 data bits and RTU gets 8.
    o.device.comm.dataBits = dataBits.value_or(o.device.comm.ascii ? 7 : 8);
    return o;
}

} // namespace hlc20
