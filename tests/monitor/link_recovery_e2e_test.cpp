// The poll cycle over the real HL20DLL when the simulator behind a
// Modbus/TCP link dies and comes back on the same port: the state label says
// the link was lost, and polling resumes without the operator.

#include "foundation/text_ids.h"
#include "monitor/link_text_ids.h"
#include "support/eventually.h"
#include "support/sim_monitor_rig.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

TEST(LinkRecoveryOnSim, KilledAndRestartedSimulatorIsPolledAgainWithoutTheOperator)
{
    SimProcess sim;
    std::string error;
    // Started from the test's own thread, which outlives the test.
    ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {}, &error)) << error;
    SimMonitorRig rig;
    pointSettingsAtSim(rig.settings, sim, SimProcess::Transport::Tcp);
    ASSERT_TRUE(rig.core().OnConnect().connected);
    ASSERT_TRUE(eventually([&] { return rig.link.answeredReads.load() >= 20; }));
    const int port = sim.tcpPort();

    // A hard stop: no goodbye, the kernel just closes the connection.
    ASSERT_EQ(::kill(sim.pid(), SIGKILL), 0);
    const QString lost = rig.text(text_id::kLinkLostReconnecting);
    ASSERT_TRUE(eventually([&] { return rig.display().linkStateText == lost; }))
        << rig.display().linkStateText.toStdString();
    EXPECT_EQ(rig.values.pollRunning.load(), 1);

    ASSERT_TRUE(sim.start(SimProcess::Transport::Tcp, {"--tcp", std::to_string(port)}, &error))
        << error;
    ASSERT_EQ(sim.tcpPort(), port);
    const int answered = rig.link.answeredReads.load();
    EXPECT_TRUE(eventually([&] { return rig.link.answeredReads.load() >= answered + 20; }));
    EXPECT_TRUE(
        eventually([&] { return rig.display().linkStateText == rig.text(text_id::kConnected); }));
    EXPECT_GE(rig.link.opens.load(), 2);
    EXPECT_EQ(rig.values.pollRunning.load(), 1);
    EXPECT_EQ(rig.prompter.count(), 0u);

    rig.core().OnConnect(); // the operator's disconnect ends it as always
    EXPECT_FALSE(rig.core().poll().hasThread());
    EXPECT_EQ(rig.display().linkStateText, rig.text(text_id::kDisconnected));
}

} // namespace
