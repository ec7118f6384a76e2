// Reading and writing all parameters through a fake device: what reaches the
// device, the items' values and marks afterwards, the progress positions and
// the operator's Cancel / Try Again / Continue choices.

#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "params/param_io.h"
#include "station/register_map.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/scripted_prompter.h"

#include "qstring_printer.h"

#include <gtest/gtest.h>

namespace {

// Drives ParameterIo's read-all, write-all and restart against a FakeLink whose parameter
// registers 150 to 178 start at register minus 140. A ScriptedPrompter answers each question from
// a queue, and a FakeClock records sleeps. Each fixture builds one 29-item model, one ModelSink
// that records progress positions, and one ParameterIo built from the fixture's settings,
// language, link, prompter and clock. A test therefore changes settings.nAttempts, link results or
// queued answers before calling an operation. Parameterised suites replay read and write failures
// for each operator answer; the other tests cover reset marks, range checks, stop requests,
// restart and comparison.
CLanguage english()
{
    CLanguage l;
    l.setLanguage(1);
    return l;
}

// The full read asks for registers 150 through 178, 29 in all, so these names pick out single
// items within that span.
constexpr uint32_t kOdE = 150;
constexpr uint32_t kM9C = 152;
constexpr uint32_t kSCd = 159;
constexpr uint32_t kRSA = 163;
constexpr uint32_t kTbU = 171; // read-only
constexpr uint32_t kM9n = 178;

class ParamIoTest : public ::testing::Test
{
protected:
    // Device address 7 and three attempts are what the request and retry counts below expect. The
    // record is cleared last so that each test sees only the traffic of the operation it calls.
    ParamIoTest()
    {
        LoadDefaultSettings(settings);
        settings.nDeviceAddress = 7;
        settings.nAttempts = 3;
        language.setLanguage(1);
        link.tcpOpen(QStringLiteral("127.0.0.1"), 502);
        for (uint32_t r = reg::kFirstParameter; r <= reg::kLastParameter; ++r)
            link.setRegister(r, int32_t(r) - 140); // 10..38: differs from every default
        link.clearRecord();
    }

    // Looks an item up by register rather than by position, so tests can speak in register
    // numbers.
    CValueMinMaxSubProp& item(uint32_t reg) { return model.item(model.indexOfRegister(reg)); }
    void type(uint32_t reg, int value)
    {
        // A fatal assertion in a void helper returns from this helper only, and the calling test
        // then goes on with the item unchanged.
        ASSERT_EQ(item(reg).OnUpdateValue(QString::number(value), prompter),
                  CValueMinMaxSubProp::Update::Accepted);
    }
    // Register numbers of the recorded writes, in the order they were sent.
    std::vector<uint32_t> writtenRegisters() const
    {
        std::vector<uint32_t> regs;
        for (const auto& w : link.writes())
            regs.push_back(w.first);
        return regs;
    }
    // Every read of `reg` fails for the next `failures` requests.
    void failReads(uint32_t reg, int failures)
    {
        // The counter sits behind a shared pointer because the lambda is not mutable: decrementing
        // through the pointer works from its const call operator and keeps the count alive as long
        // as the hook.
        auto left = std::make_shared<int>(failures);
        link.setReadHook([reg, left](const FakeLink::Request& r) -> std::optional<int> {
            if (r.first == reg && *left != 0) {
                --*left;
                // Fails with the same code that the other tests pair with the timeout text.
                // Returning nullopt lets the fake answer from its registers.
                return -102;
            }
            return std::nullopt;
        });
    }
    // Registers of the items carrying the changed mark, in model order, which the expectations
    // below treat as rising register order.
    std::vector<int> markedRegisters() const
    {
        std::vector<int> regs;
        for (int i = 0; i < model.itemCount(); ++i) {
            if (model.item(i).IsChanged())
                regs.push_back(int(model.item(i).reg()));
        }
        return regs;
    }

    // Members are built in declaration order, so settings, language, link, prompter and clock
    // exist before io is built from them, and model exists before sink.
    _tagSTRUCT_SETTINGS settings{};
    CLanguage language = english();
    FakeLink link;
    FakeClock clock;
    ScriptedPrompter prompter;
    ParameterEditorModel model{10, language};
    ParameterIo io{{settings, language, link, prompter, clock}};
    ModelSink sink{model};
};

TEST_F(ParamIoTest, ReadAllTakesEveryRegisterSignedAndClearsTheMarks)
{
    // 0xFFFF must show as -1, so the register is taken as a signed 16-bit value.
    link.setRegister(kM9n, 0xFFFF);
    // A local edit that the read must overwrite and unmark.
    type(kOdE, 2);
    EXPECT_EQ(io.ReadAllParameters(model, sink), IoOutcome::Completed);

    // One request per register, each to address 7 with a count of 1, in rising order from 150.
    ASSERT_EQ(link.reads().size(), 29u);
    for (uint32_t i = 0; i < 29; ++i)
        EXPECT_EQ(link.reads()[i], (FakeLink::Request{7, 150 + i, 1}));
    EXPECT_EQ(item(kOdE).registerValue(), 10);
    // Read-only items are read too: 171 holds 171 - 140 = 31.
    EXPECT_EQ(item(kTbU).registerValue(), 31);
    EXPECT_EQ(item(kM9n).FormatProperty(), QStringLiteral("-1"));
    EXPECT_FALSE(model.HasChangedParameters());
    // The sink ends back at 0 when the operation finishes, which every other test checks as well.
    EXPECT_EQ(sink.positions, (std::vector<int>{0, 0, 25, 50, 75, 0}));
    EXPECT_EQ(prompter.count(), 0u);
}

// One row per operator answer: how many requests for 152 fail before the link answers, and what
// the read leaves behind.
struct FailureCase
{
    const char* label;
    std::vector<PromptAnswer> answers;
    int failedRequests; // of register M9C before it answers
    IoOutcome outcome;
    int m9cValue; // after the operation
    bool m9cMarked;
    // The last register requested shows where the read stopped.
    int lastReadRegister;
};

class ReadFailure : public ParamIoTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(ReadFailure, AsksAndDoesWhatTheOperatorChose)
{
    const FailureCase& c = GetParam();
    // The item holds 1 while the device holds 12, so each row shows whether the device value
    // replaced the edit.
    type(kM9C, 1); // an edit not yet on the device
    // With three attempts, a question follows every three failures: 3 failures give one question
    // and 6 give two.
    failReads(kM9C, c.failedRequests);
    for (PromptAnswer a : c.answers)
        prompter.queue(a);

    EXPECT_EQ(io.ReadAllParameters(model, sink), c.outcome);

    ASSERT_EQ(prompter.count(), c.answers.size());
    const auto asked = prompter.asked();
    // Every row asks at least once, and only the first question is inspected.
    const PromptRequest& q = asked[0];
    // What failed, then what the link said.
    EXPECT_EQ(q.text,
              QStringLiteral("Error load param 'address:152'\r\n\"[ 152 address ] M9C : MZR-9\"\r\n"
                             "Link: Timeout error. No response from the device."));
    EXPECT_EQ(q.caption, QStringLiteral("Warning"));
    EXPECT_EQ(q.buttons, PromptButtons::CancelTryContinue);
    EXPECT_EQ(defaultAnswer(q), PromptAnswer::TryAgain);
    EXPECT_TRUE(q.topMost);
    EXPECT_EQ(item(kM9C).registerValue(), c.m9cValue);
    EXPECT_EQ(item(kM9C).IsChanged(), c.m9cMarked);
    // Items before the failure were read either way.
    EXPECT_EQ(item(151).registerValue(), 11);
    EXPECT_EQ(int(link.reads().back().first), c.lastReadRegister);
    EXPECT_EQ(sink.positions.back(), 0);
}

// Traced from register minus 140: a successful read of 152 gives 12 and clears the mark. Cancel
// and Continue leave the typed 1 and its mark, and only Cancel stops the read at 152.
const FailureCase kReadFailures[] = {
    // Cancel: the rest stays untouched.
    {"Cancel", {PromptAnswer::Cancel}, 3, IoOutcome::Cancelled, 1, true, 152},
    // Try Again: the same register once more, then on.
    {"TryAgain", {PromptAnswer::TryAgain}, 3, IoOutcome::Completed, 12, false, 178},
    {"TryAgainTwice",
     {PromptAnswer::TryAgain, PromptAnswer::TryAgain},
     6,
     IoOutcome::Completed,
     12,
     false,
     178},
    // Continue: the device never confirmed the edit, so it stays marked for
    // "write only the changed" and for the question at close.
    {"Continue", {PromptAnswer::Continue}, 3, IoOutcome::Completed, 1, true, 178},
};
// Each label becomes the test name suffix, so labels must be unique and use only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Read, ReadFailure, ::testing::ValuesIn(kReadFailures),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParamIoTest, EachRequestIsTriedNAttemptsTimesAndAtLeastOnce)
{
    // With nAttempts 0 the request is still tried once. The record is cleared each round, and
    // Cancel at the first question keeps each round to the first register.
    for (int attempts : {3, 0}) {
        settings.nAttempts = attempts;
        link.clearRecord();
        // Every read fails from here on.
        link.setReadResult(-102);
        prompter.queue(PromptAnswer::Cancel);
        io.ReadAllParameters(model, sink);
        EXPECT_EQ(link.reads().size(), size_t(std::max(1, attempts))) << attempts;
    }
}

TEST_F(ParamIoTest, WriteSendsAllOrOnlyTheMarkedAndNeverTheReadOnly)
{
    // Nothing marked: "only changed" sends nothing and completes.
    EXPECT_EQ(io.WriteAllParameters(model.writeJobs(true), model.groupCount(), sink),
              IoOutcome::Completed);
    EXPECT_TRUE(link.writes().empty());

    type(kOdE, 2);
    type(kSCd, 200);
    item(kTbU).setRegisterValue(5); // a file load marks read-only items too
    item(kTbU).setChanged(true);
    io.WriteAllParameters(model.writeJobs(true), model.groupCount(), sink);
    // Only the two typed items reach the device: the marked read-only 171 is skipped.
    EXPECT_EQ(writtenRegisters(), (std::vector<uint32_t>{kOdE, kSCd}));
    EXPECT_EQ(link.writes()[1], (FakeLink::Request{7, kSCd, 200}));
    // Sending clears the marks of what was sent; the skipped read-only item keeps its mark.
    EXPECT_EQ(markedRegisters(), (std::vector<int>{int(kTbU)}));

    link.clearRecord();
    io.WriteAllParameters(model.writeJobs(false), model.groupCount(), sink);
    const auto all = writtenRegisters();
    // 29 registers minus the six read-only ones listed below leaves 23.
    EXPECT_EQ(all.size(), 23u);
    for (uint32_t r : {171u, 172u, 173u, 174u, 175u, 177u})
        EXPECT_EQ(std::count(all.begin(), all.end(), r), 0) << r;
    EXPECT_EQ(sink.positions.back(), 0);
}

TEST_F(ParamIoTest, ResetMarksWhatItChangedSoOnlyChangedSendsIt)
{
    io.ReadAllParameters(model, sink); // device values 10..38, no marks
    ASSERT_FALSE(model.HasChangedParameters());
    link.clearRecord();

    EXPECT_EQ(model.resetToFactory(), 29 - 0); // every device value differs from its default
    EXPECT_EQ(item(kOdE).registerValue(), 0);
    EXPECT_EQ(item(175).registerValue(), 417);
    // All 29 items are marked, but only the 23 writable ones are sent. The six read-only items
    // keep their marks, as the last check shows.
    io.WriteAllParameters(model.writeJobs(true), model.groupCount(), sink);
    EXPECT_EQ(writtenRegisters().size(), 23u);
    // 163 receives its default, 1.
    EXPECT_EQ(link.reg(kRSA), 1);
    EXPECT_EQ(link.reg(kTbU), 31); // read-only: untouched
    EXPECT_EQ(markedRegisters(), (std::vector<int>{171, 172, 173, 174, 175, 177}));
}

TEST_F(ParamIoTest, ResetLeavesItemsAlreadyAtTheirDefaultUnmarked)
{
    // Only 150 differs from its default here, so the reset counts 1 and marks it alone; every
    // other item stays unmarked.
    type(kOdE, 1);
    EXPECT_EQ(model.resetToFactory(), 1);
    EXPECT_EQ(markedRegisters(), (std::vector<int>{int(kOdE)}));
    EXPECT_EQ(item(kOdE).registerValue(), 0);
}

// A write failure of register 152 with two attempts per request. writeResults feed the link in
// order for 152's writes only, because the success for 151 is queued ahead of them.
struct WriteCase
{
    const char* label;
    std::vector<PromptAnswer> answers;
    std::vector<int> writeResults; // for the write requests of M9C, in order
    IoOutcome outcome;
    std::vector<int> markedAfter;
    // Total number of write requests sent.
    size_t writes;
    const char* told; // the link's text for the last attempt before the question
};

class WriteFailure : public ParamIoTest, public ::testing::WithParamInterface<WriteCase>
{
};

TEST_P(WriteFailure, AsksAndDoesWhatTheOperatorChose)
{
    const WriteCase& c = GetParam();
    // Two attempts per request, so two failed results make one question.
    settings.nAttempts = 2;
    type(151, 1);
    type(kM9C, 2);
    type(kM9n, 1);
    // 151 is written first and succeeds; the rest of the queue then serves 152.
    std::vector<int> results = {1}; // 151
    results.insert(results.end(), c.writeResults.begin(), c.writeResults.end());
    link.queueWriteResults(results);
    for (PromptAnswer a : c.answers)
        prompter.queue(a);

    EXPECT_EQ(io.WriteAllParameters(model.writeJobs(true), model.groupCount(), sink), c.outcome);

    ASSERT_EQ(prompter.count(), c.answers.size());
    EXPECT_EQ(prompter.asked()[0].text,
              QStringLiteral("Error save param 'address:152'\r\n\"[ 152 address ] M9C : MZR-9\"\r\n"
                             "Link: ") +
                  QString::fromUtf8(c.told));
    EXPECT_EQ(markedRegisters(), c.markedAfter);
    EXPECT_EQ(link.writes().size(), c.writes);
    EXPECT_EQ(sink.positions.back(), 0);
}

// Cancel sends 151 and two tries of 152 (3 writes) and leaves 152 and 178 marked. TryAgain sends
// 151, two failures and a third try that succeeds, then 178 (5 writes). Continue sends 151 and two
// failures, then 178 (4 writes), leaving only 152 marked.
const WriteCase kWriteFailures[] = {
    {"Cancel",
     {PromptAnswer::Cancel},
     {-102, -102},
     IoOutcome::Cancelled,
     {152, 178},
     3,
     "Timeout error. No response from the device."},
    {"TryAgain",
     {PromptAnswer::TryAgain},
     {-102, -103, 1},
     IoOutcome::Completed,
     {},
     5,
     "The device returned an error of 0x00 'UNCNOWN ERROR'."},
    {"Continue",
     {PromptAnswer::Continue},
     {-102, -102},
     IoOutcome::Completed,
     {152},
     4,
     "Timeout error. No response from the device."},
};
INSTANTIATE_TEST_SUITE_P(Write, WriteFailure, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParamIoTest, OutOfRangeValuesAreNamedBeforeAnyWrite)
{
    item(kOdE).setRegisterValue(500); // from a file
    item(kOdE).setChanged(true);
    item(kTbU).setRegisterValue(5000); // read-only: never sent, so not in the way
    item(kTbU).setChanged(true);
    // Only marked, writable jobs are checked. Each out-of-range item is named with its register,
    // its value and its limits.
    EXPECT_EQ(
        model.outOfRange(model.writeJobs(true)),
        QStringList{QStringLiteral("[ 150 address ] odE : Operation mode = 500 (from 0 to 2)")});
    // An accepted edit is within its range, so the full check still names only 150.
    type(kRSA, 5);
    EXPECT_EQ(model.outOfRange(model.writeJobs(false)).size(), 1);
    item(kOdE).setRegisterValue(2);
    // With 150 back inside 0 to 2, nothing is named.
    EXPECT_TRUE(model.outOfRange(model.writeJobs(false)).isEmpty());
}

TEST_F(ParamIoTest, AStopRequestEndsWithoutAsking)
{
    // The stop flag is set before the call, so the operation ends before its first request even
    // though every read would fail.
    std::atomic<bool> stop{true};
    link.setReadResult(-102);
    EXPECT_EQ(io.ReadAllParameters(model, sink, &stop), IoOutcome::Cancelled);
    EXPECT_EQ(prompter.count(), 0u);
    EXPECT_TRUE(link.reads().empty());
}

TEST_F(ParamIoTest, RestartSendsCommand88OnceBetweenItsPausesAndReportsAFailure)
{
    // A success returns 1 after one write to reg::kCommand at address 7. The clock's total of 2500
    // ms covers all pauses around the command.
    EXPECT_EQ(io.RestartDevice(), 1);
    EXPECT_EQ(link.writes(), (std::vector<FakeLink::Request>{{7, reg::kCommand, 88}}));
    EXPECT_EQ(clock.sleptMs(), 2500u);
    EXPECT_EQ(prompter.count(), 0u);

    link.clearRecord();
    // The queued 1 is never used: a restart is not retried, and the link's code is returned.
    link.queueWriteResults({-102, 1});
    EXPECT_EQ(io.RestartDevice(), -102);
    EXPECT_EQ(link.writes().size(), 1u); // once, whatever nAttempts says
    ASSERT_EQ(prompter.count(), 1u);
    EXPECT_EQ(
        prompter.asked()[0].text,
        QStringLiteral("The device did not accept the restart command (code -102). It was not "
                       "restarted.\r\nLink: Timeout error. No response from the device."));
    // A failed restart is reported with an error icon rather than asked as a question.
    EXPECT_EQ(prompter.asked()[0].icon, PromptIcon::Error);
}

TEST_F(ParamIoTest, CompareListsDifferencesAndKeepsTheChosenSide)
{
    type(kOdE, 2); // device 10
    type(kM9C, 1); // device 12
    // One optional device value per item, copied from the editor so that only the entries set
    // below differ.
    std::vector<std::optional<int32_t>> device(29);
    for (int i = 0; i < 29; ++i)
        device[size_t(i)] = model.item(i).registerValue();
    // Index 0 differs (editor 2, device 1), and so does index 2 (editor 1, device 2).
    device[0] = 1;
    device[2] = 2;
    device[13] = std::nullopt; // unread: no difference claimed
    const auto diffs = model.differences(device);
    ASSERT_EQ(diffs.size(), 2u);
    EXPECT_EQ(diffs[0].index, 0);
    EXPECT_EQ(diffs[0].editorValue, 2);
    EXPECT_EQ(diffs[0].deviceValue, 1);

    // true takes the device value and clears the mark; false keeps the editor value and its mark.
    model.applyComparison(diffs, {true, false});
    EXPECT_EQ(item(kOdE).registerValue(), 1);
    EXPECT_FALSE(item(kOdE).IsChanged());
    EXPECT_EQ(item(kM9C).registerValue(), 1);
    EXPECT_TRUE(item(kM9C).IsChanged());
}

} // namespace
