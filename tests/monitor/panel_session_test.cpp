// The panel session without any window: it starts the recorder, connects,
// sends the pump commands on a worker, and however it ends, the poll thread
// is gone before the recorder is told to quit, both are gone before the
// state they share, and a question open at the stop holds nothing up.

#include "foundation/link_result_text.h"
#include "foundation/profile_file.h"
#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "monitor/panel_session.h"
#include "monitor_test_setup.h"
#include "station/register_map.h"
#include "support/eventually.h"
#include "support/fake_link.h"
#include "support/paced_clock.h"
#include "support/posted_calls.h"
#include "support/scripted_prompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Nobody at the screen answers: a question waits until its asker is
// stopped, as a message box does.
class UnansweredPrompter final : public Prompter
{
public:
    PromptAnswer ask(const PromptRequest& request) override { return defaultAnswer(request); }
    PromptAnswer ask(const PromptRequest&, std::stop_token stop) override
    {
        ++waiting;
        std::mutex mutex;
        std::condition_variable_any never;
        std::unique_lock lock(mutex);
        never.wait(lock, stop, [] { return false; });
        --waiting;
        return PromptAnswer::Cancel;
    }
    std::atomic<int> waiting{0};
};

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
    // poll thread was still alive. The workers' ends wait in `owner`.
    PanelSession& build(Prompter* asking = nullptr)
    {
        PanelSessionOptions options;
        options.jobs.post = owner.post();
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
            PanelSessionServices{settings, language, catalogues, link, clock,
                                 asking ? *asking : prompter, profile, dir.path() + "/hlc_db"},
            std::move(options));
        return *session;
    }

    void connect()
    {
        ASSERT_FALSE(session->core().OnConnect().closeProgram);
        ASSERT_EQ(session->linkValues().pollRunning.load(), 1);
        ASSERT_TRUE(session->core().poll().threadRunning());
    }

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
    std::atomic<bool> writeStarted{false};
    PostedCalls owner;
    std::unique_ptr<PanelSession> session;
};

TEST_F(PanelSessionTest, StopEndsThePollThreadBeforeTheRecorder)
{
    PanelSession& s = build();
    ASSERT_TRUE(s.ensureRecorder());
    connect();
    ASSERT_EQ(liveThreads.load(), 2);

    s.stop();

    EXPECT_TRUE(s.stopped());
    EXPECT_FALSE(pollRunningWhenRecorderEnded.load()) << "the recorder outlived the poll thread";
    EXPECT_EQ(liveThreads.load(), 0);
    EXPECT_FALSE(s.recorderRunning());
    EXPECT_EQ(s.linkValues().pollRunning.load(), 0);
    EXPECT_FALSE(s.ensureRecorder()) << "a stopped session starts nothing again";
    s.stop(); // a second stop is harmless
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
            EXPECT_EQ(defaultAnswer(q), PromptAnswer::No);
            EXPECT_TRUE(q.topMost);
        }
        // Asking stops nothing: the operator may stay.
        EXPECT_EQ(s.core().poll().threadRunning(), row.connected);
        s.stop();
        session.reset();
    }
}

TEST_F(PanelSessionTest, PumpCommandsAreSentOnlyAfterConfirmationAndOnAWorker)
{
    PanelSession& s = build();
    connect();
    const size_t writesBefore = link.writes().size();
    prompter.queue(PromptAnswer::No);
    EXPECT_FALSE(s.pumpOff());
    EXPECT_EQ(link.writes().size(), writesBefore) << "declined: nothing is sent";
    EXPECT_FALSE(s.pumpBusy());

    prompter.queue(PromptAnswer::Yes);
    EXPECT_TRUE(s.pumpAuto());
    EXPECT_TRUE(s.pumpBusy());
    EXPECT_FALSE(s.pumpOff()) << "one command at a time, and nothing asked";
    EXPECT_EQ(prompter.count(), 2u);
    ASSERT_TRUE(owner.runNext());
    EXPECT_FALSE(s.pumpBusy());
    ASSERT_EQ(link.writes().size(), writesBefore + 1);
    EXPECT_EQ(link.writes().back().first, reg::kCommand);
    EXPECT_EQ(link.writes().back().count, uint32_t(reg::kCommandPumpAuto));
    EXPECT_EQ(prompter.count(), 2u) << "confirmed: nothing to tell";

    // Unconfirmed: told once the last attempt has failed, on this thread.
    link.setWriteResult(HL20_TIMEOUT);
    prompter.queue(PromptAnswer::Yes);
    EXPECT_TRUE(s.pumpOff());
    ASSERT_TRUE(owner.runNext());
    ASSERT_EQ(prompter.count(), 4u);
    EXPECT_EQ(prompter.asked()[3].text, language.text(text_id::kPumpOffNotConfirmed)
                                            .arg(ioErrorMessage(language, HL20_TIMEOUT, 0)));
    s.stop();
}

// Disconnect while a pump command waits for a silent device: the command
// ends at once with the link, and says nothing.
TEST_F(PanelSessionTest, ADisconnectEndsAPumpCommandQuietly)
{
    PanelSession& s = build();
    connect();
    link.setWriteHook([this](const FakeLink::Request&) -> std::optional<int> {
        writeStarted.store(true);
        while (link.isOpen())
            std::this_thread::sleep_for(1ms);
        return HL20_IO_ERROR;
    });
    prompter.queue(PromptAnswer::Yes);
    ASSERT_TRUE(s.pumpOff());
    ASSERT_TRUE(eventually([&] { return writeStarted.load(); }));
    const size_t writes = link.writes().size();
    s.OnConnect(); // "Disconnect"
    ASSERT_TRUE(owner.runNext());
    EXPECT_FALSE(s.pumpBusy());
    EXPECT_EQ(link.writes().size(), writes) << "no further attempt";
    EXPECT_EQ(prompter.count(), 1u) << "only the confirmation";
    s.stop();
}

// The Connect button through the session: the end reaches the window's
// function on the owner's thread; a stop while connecting ends the attempt.
TEST_F(PanelSessionTest, ConnectsOnAWorkerAndAStopEndsAnAttempt)
{
    PanelSession& s = build();
    std::vector<ConnectResult> ends;
    s.setConnectFinished([&](const ConnectResult& r) { ends.push_back(r); });
    s.OnConnect();
    EXPECT_TRUE(s.connecting());
    ASSERT_TRUE(owner.runNext());
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].connected);
    EXPECT_EQ(s.linkValues().pollRunning.load(), 1);
    s.OnConnect(); // disconnect
    ASSERT_EQ(ends.size(), 2u);

    link.holdReads(true);
    s.OnConnect();
    ASSERT_TRUE(link.waitForHeldReads(1));
    s.stop();
    EXPECT_FALSE(s.connecting() && s.core().connection().connecting() &&
                 s.core().poll().hasThread());
    while (owner.pending() > 0)
        owner.runNext();
    EXPECT_EQ(ends.size(), 2u) << "nothing of the attempt after the stop";
    EXPECT_EQ(s.linkValues().pollRunning.load(), 0);
    EXPECT_FALSE(link.isOpen());
    link.holdReads(false);
}

// The recorder asks about a damaged day file while nobody answers; the
// close does not wait for an answer: the stop itself answers Cancel, which
// deletes nothing.
TEST_F(PanelSessionTest, AStopAnswersTheRecordersOpenQuestion)
{
    UnansweredPrompter nobody;
    PanelSession& s = build(&nobody);
    ASSERT_TRUE(s.ensureRecorder());
    const QString today = s.recorder().dayFilePath({12, 12, 2026});
    {
        QFile f(today);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a day file");
    }
    s.recorderShared().pressRecord();
    ASSERT_TRUE(eventually([&] { return nobody.waiting.load() == 1; }));

    s.stop();
    EXPECT_TRUE(s.stopped());
    EXPECT_EQ(nobody.waiting.load(), 0);
    EXPECT_FALSE(s.recorderRunning());
    EXPECT_TRUE(QFile::exists(today)) << "Cancel removes nothing";
}

} // namespace
