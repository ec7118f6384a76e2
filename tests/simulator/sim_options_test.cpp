// The command line of hlc20-sim.

#include "simulator/sim_options.h"

#include <gtest/gtest.h>

using namespace hlc20;

namespace {

// Passes a local string when the caller gives no error pointer, so parseSimOptions has somewhere
// to write its message; a failed parse comes back as an empty optional, which the tests check with
// ASSERT_TRUE or EXPECT_FALSE.
std::optional<SimOptions> parse(std::vector<std::string> args, std::string* error = nullptr)
{
    std::string e;
    auto o = parseSimOptions(args, error ? error : &e);
    return o;
}

} // namespace

TEST(SimOptions, DefaultsRunTheDemonstrationOnTcp)
{
    // An empty command line must still parse, and the result serves a TCP device on port 5020 with
    // no pseudo-terminal, at address 1 with firmware 3, 9600 baud and two stop bits.
    const auto o = parse({});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->tcp);
    EXPECT_EQ(o->tcpPort, 5020);
    EXPECT_FALSE(o->pty);
    EXPECT_FALSE(o->device.factory);
    EXPECT_EQ(o->device.comm.address, 1);
    EXPECT_EQ(o->device.firmware, 3);
    EXPECT_EQ(o->device.comm.baud, 9600);
    EXPECT_EQ(o->device.comm.stopBits, 2);
    EXPECT_EQ(o->timeScale, 1.0);
    // The idle limit is held in milliseconds. The option is given in seconds, as the conversions
    // in the next test show, so the default 60000 is the "(default 60," that the help test looks
    // for.
    EXPECT_EQ(o->idleTimeoutMs, 60000);
    EXPECT_FALSE(o->lineRate) << "a pty moves bytes at once unless asked";
    EXPECT_EQ(o->turnaroundMs, 5.0);
}

TEST(SimOptions, ReadsEveryOption)
{
    // The list mixes "--name value" with "--name=value" (the --link entry), so both spellings must
    // be accepted. --pty takes a mode word of its own.
    const auto o = parse({"--pty",
                          "ascii",
                          "--link=/tmp/x",
                          "--address",
                          "17",
                          "--firmware",
                          "11",
                          "--baud",
                          "19200",
                          "--stop-bits",
                          "1",
                          "--parity",
                          "even",
                          "--factory",
                          "--param",
                          "150=2",
                          "--param",
                          "159=5",
                          "--seed",
                          "42",
                          "--time-scale",
                          "12.5",
                          "--restart-ms",
                          "500",
                          "--silent",
                          "--bad-checksum",
                          "--delay-ms",
                          "300",
                          "--exception",
                          "240=4",
                          "--alarm",
                          "3",
                          "--control-socket",
                          "/tmp/c",
                          "--no-stdin",
                          "--idle-timeout",
                          "0.25",
                          "--verbose",
                          "--line-rate",
                          "--turnaround-ms",
                          "2.5"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->pty);
    // Asking for a pseudo-terminal turns off the default TCP listener rather than adding to it.
    EXPECT_FALSE(o->tcp) << "a pty alone does not add TCP";
    EXPECT_TRUE(o->device.comm.ascii);
    EXPECT_EQ(o->device.comm.dataBits, 7) << "ASCII devices default to 7 data bits";
    EXPECT_EQ(o->linkPath, "/tmp/x");
    EXPECT_EQ(o->device.comm.address, 17);
    EXPECT_EQ(o->device.firmware, 11);
    EXPECT_EQ(o->device.comm.baud, 19200);
    EXPECT_EQ(o->device.comm.stopBits, 1);
    EXPECT_TRUE(o->device.comm.evenParity);
    EXPECT_TRUE(o->device.factory);
    // Each repeated --param is appended in command-line order as a register and value pair.
    EXPECT_EQ(o->device.parameters, (std::vector<std::pair<int, int>>{{150, 2}, {159, 5}}));
    EXPECT_EQ(o->device.seed, 42u);
    EXPECT_EQ(o->timeScale, 12.5);
    EXPECT_EQ(o->device.restartMs, 500);
    EXPECT_TRUE(o->faults.silent);
    EXPECT_TRUE(o->faults.badChecksum);
    EXPECT_EQ(o->faults.delayMs, 300);
    // --exception fills a map from register to exception code, so at() finds register 240 with
    // code 4.
    EXPECT_EQ(o->faults.exceptions.at(240), 4);
    EXPECT_EQ(o->alarms, std::vector<int>{3});
    EXPECT_EQ(o->controlSocket, "/tmp/c");
    EXPECT_FALSE(o->stdinControl);
    EXPECT_TRUE(o->verbose);
    EXPECT_EQ(o->idleTimeoutMs, 250);
    EXPECT_TRUE(o->lineRate);
    EXPECT_EQ(o->turnaroundMs, 2.5);
    // Seconds become milliseconds: 0 stays 0, the "never" value. 0.0001 s is 0.1 ms and must come
    // out as 1, so that a tiny positive limit is not taken for "never".
    EXPECT_EQ(parse({"--idle-timeout", "0"})->idleTimeoutMs, 0) << "never";
    EXPECT_EQ(parse({"--idle-timeout", "0.0001"})->idleTimeoutMs, 1) << "not never";
}

TEST(SimOptions, BadInputNamesTheOption)
{
    // Each case pairs arguments with a fragment that the error must contain. Most fragments quote
    // the rejected value, which pins the bounds. Address 0 and 248 fail while 17 passes, port
    // 70000 fails, and an idle limit of 90000 s, "inf" or -1 fails. Flag options reject "=value",
    // and --link and --line-rate are refused without --pty.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--tcp"}, "--tcp needs a value"},
        {{"--tcp", "70000"}, "--tcp: '70000'"},
        {{"--tcp", "12ab"}, "--tcp: '12ab'"},
        {{"--pty", "serial"}, "--pty: 'serial' is not rtu or ascii"},
        {{"--address", "0"}, "--address: '0'"},
        {{"--address", "248"}, "--address: '248'"},
        {{"--baud", "4800"}, "--baud: '4800'"},
        {{"--stop-bits", "3"}, "--stop-bits: '3'"},
        {{"--parity", "odd"}, "--parity: 'odd'"},
        {{"--data-bits", "9"}, "--data-bits: '9'"},
        {{"--param", "149=1"}, "--param: '149=1'"},
        {{"--param", "150"}, "--param: '150'"},
        {{"--time-scale", "0"}, "--time-scale: '0'"},
        {{"--time-scale", "nan"}, "--time-scale: 'nan'"},
        {{"--seed", "-1"}, "--seed: '-1'"},
        {{"--exception", "240=0"}, "--exception: '240=0'"},
        {{"--alarm", "32"}, "--alarm: '32'"},
        {{"--idle-timeout", "-1"}, "--idle-timeout: '-1'"},
        {{"--idle-timeout", "90000"}, "--idle-timeout: '90000'"},
        {{"--idle-timeout", "inf"}, "--idle-timeout: 'inf'"},
        {{"--silent=yes"}, "--silent takes no value"},
        {{"--link", "/tmp/x"}, "--link needs --pty"},
        {{"--line-rate"}, "--line-rate needs --pty"},
        {{"--pty", "rtu", "--line-rate", "--turnaround-ms", "-1"}, "--turnaround-ms: '-1'"},
        {{"--pty", "rtu", "--turnaround-ms", "20000"}, "--turnaround-ms: '20000'"},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        // Printing args[0] identifies the failing case, because several cases start with the same
        // option.
        EXPECT_FALSE(parse(args, &error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << "got: " << error;
        // Every error, whatever its cause, must also point the user to --help.
        EXPECT_NE(error.find("--help"), std::string::npos) << "points to the help: " << error;
    }
}

TEST(SimOptions, HelpExplainsOptionsAndCommands)
{
    // The checks are plain substring searches, so renaming an option, a control command or a
    // stated limit in the help text breaks this test even if the parser still works.
    const std::string help = simHelpText();
    for (const char* word :
         {"--tcp",      "--pty",          "--link",      "--address",        "--firmware",
          "--baud",     "--time-scale",   "--seed",      "--silent",         "--bad-checksum",
          "--delay-ms", "--exception",    "--alarm",     "--control-socket", "get REG",
          "set REG",    "silent on|off",  "alarm BIT",   "exception REG",    "restart",
          "quit",       "--idle-timeout", "--line-rate", "--turnaround-ms"})
        EXPECT_NE(help.find(word), std::string::npos) << word;
    // The limits a client can run into are stated with their values.
    for (const char* limit :
         {"(default 60,", "At most 16 TCP clients", "; at most 16\n", "more than 64 KiB"})
        EXPECT_NE(help.find(limit), std::string::npos) << limit;
}
