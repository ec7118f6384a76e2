// The panel session without any window: it starts the recorder, connects,
// and however it ends, the poll thread is gone before the recorder is told
// to quit, and both are gone before the state they share.

#include "foundation/profile_file.h"
#include "foundation/text_ids.h"
#include "monitor/panel_session.h"
#include "monitor_test_setup.h"
#include "station/register_map.h"
#include "support/eventually.h"
#include "support/fake_link.h"
#include "support/paced_clock.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

class PanelSessionTest : public ::testing::Test
{
protected:
    PanelSessionTest()
    {
        setUpMonitorTest(settings, language, catalogues);
        QDir(dir.path()).mkpath(QStringLiteral("hlc_db"));
        link.setRegisters(reg::kDeviceType, {int32_t(reg::kDeviceTypeHlc20), 3});
    }

    // Builds the session; its recorder thread notes, as it ends, whether a
    // poll thread was still alive.
    PanelSession& build()
    {
        PanelSessionOptions options;
        options.recorderLauncher = [this](std::function<void()> body) {
            return std::thread([this, body = std::move(body)] {
                ++liveThreads;
                body();
                pollRunningWhenRecorderEnded.store(pollThreadAlive.load());
                --liveThreads;
            });
        };
        options.poll.launcher = [this](std::function<void()> body) {
            return std::thread([this, body = std::move(body)] {
                ++liveThreads;
                pollThreadAlive.store(true);
                body();
                pollThreadAlive.store(false);
                --liveThreads;
            });
        };
        session = std::make_unique<PanelSession>(
            PanelSessionServices{settings, language, catalogues, link, clock, prompter, profile,
                                 dir.path() + "/hlc_db"},
            std::move(options));
        return *session;
    }

    void connect()
    {
        ASSERT_FALSE(session->core().OnConnect().closeProgram);
        ASSERT_EQ(session->linkValues().pollRunning.load(), 1);
        ASSERT_TRUE(session->core().poll().threadRunning());
    }

    static void waitStep() { std::this_thread::sleep_for(1ms); }

    QTemporaryDir dir;
    ProfileFile profile{dir.path() + "/CPL_HLC20.INI"};
    _tagSTRUCT_SETTINGS settings{};
    CLanguage language;
    DeviceCatalogues catalogues;
    FakeLink link;
    PacedClock clock;
    ScriptedPrompter prompter;
    std::atomic<int> liveThreads{0};
    std::atomic<bool> pollThreadAlive{false};
    std::atomic<bool> pollRunningWhenRecorderEnded{true};
    std::unique_ptr<PanelSession> session;
};

TEST_F(PanelSessionTest, StopEndsThePollThreadBeforeTheRecorder)
{
    PanelSession& s = build();
    ASSERT_TRUE(s.ensureRecorder());
    connect();
    ASSERT_EQ(liveThreads.load(), 2);

    s.stop(waitStep);

    EXPECT_TRUE(s.stopped());
    EXPECT_FALSE(pollRunningWhenRecorderEnded.load()) << "the recorder outlived the poll thread";
    EXPECT_EQ(liveThreads.load(), 0);
    EXPECT_FALSE(s.recorderRunning());
    EXPECT_EQ(s.linkValues().pollRunning.load(), 0);
    EXPECT_FALSE(s.ensureRecorder()) << "a stopped session starts nothing again";
    s.stop(waitStep); // a second stop is harmless
}

TEST_F(PanelSessionTest, DestroyedWithoutStopStillEndsBothThreadsInOrder)
{
    PanelSession& s = build();
    ASSERT_TRUE(s.ensureRecorder());
    connect();
    session.reset();
    EXPECT_EQ(liveThreads.load(), 0);
    EXPECT_FALSE(pollRunningWhenRecorderEnded.load());
}

TEST_F(PanelSessionTest, ClosingWhileConnectedAsksFirst)
{
    struct Row
    {
        const char* what;
        bool connected;
        std::optional<PromptAnswer> answer;
        bool goesOn;
    };
    const Row rows[] = {
        {"disconnected: no question", false, std::nullopt, true},
        {"connected, the operator stays", true, PromptAnswer::No, false},
        {"connected, the operator leaves", true, PromptAnswer::Yes, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t before = prompter.count();
        PanelSession& s = build();
        if (row.connected)
            connect();
        if (row.answer)
            prompter.queue(*row.answer);

        EXPECT_EQ(s.confirmClose(), row.goesOn);

        ASSERT_EQ(prompter.count() - before, row.answer ? 1u : 0u);
        if (row.answer) {
            const PromptRequest q = prompter.asked()[before];
            EXPECT_EQ(q.text, language.text(text_id::kCloseWhileConnected));
            EXPECT_EQ(q.caption, language.text(text_id::kWarningCaption));
            EXPECT_EQ(q.buttons, PromptButtons::YesNo);
            EXPECT_TRUE(q.topMost);
        }
        // Asking stops nothing: the operator may stay.
        EXPECT_EQ(s.core().poll().threadRunning(), row.connected);
        s.stop(waitStep);
        session.reset();
    }
}

TEST_F(PanelSessionTest, PumpCommandsAreSentOnlyAfterConfirmation)
{
    PanelSession& s = build();
    connect();
    const size_t writesBefore = link.writes().size();
    prompter.queue(PromptAnswer::No);
    EXPECT_FALSE(s.pumpOff());
    EXPECT_EQ(link.writes().size(), writesBefore) << "declined: nothing is sent";

    prompter.queue(PromptAnswer::Yes);
    EXPECT_TRUE(s.pumpAuto());
    ASSERT_EQ(link.writes().size(), writesBefore + 1);
    EXPECT_EQ(link.writes().back().first, reg::kCommand);
    EXPECT_EQ(link.writes().back().count, uint32_t(reg::kCommandPumpAuto));
    s.stop(waitStep);
}

} // namespace
