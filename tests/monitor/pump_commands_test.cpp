// The pump commands on the command register.

#include "foundation/text_ids.h"
#include "monitor_fixture.h"

namespace {

// Every case addresses device 4 through a port opened on the fake link, so each expected write
// below is {4, command register, value}.
class Pump : public MonitorFixture
{
protected:
    Pump()
    {
        settings.nDeviceAddress = 4;
        link.comOpen(QStringLiteral("COM3"));
    }
};

TEST_F(Pump, AttemptsUntilConfirmed)
{
    struct Case
    {
        PumpCommand command;
        int attempts;
        std::vector<int> results; // of the writes in turn (all used); then confirmed
        // The number of identical writes expected on the link; it is 0 when the attempts setting
        // is 0.
        size_t writes;
        bool confirmed;
        const char* told; // the link's text in the message: the last attempt's result
    } cases[] = {
        {PumpCommand::Auto, 3, {}, 1, true, ""},
        {PumpCommand::Off, 3, {-102, -107}, 3, true, ""},
        {PumpCommand::Off,
         3,
         {-102, -102, -102},
         3,
         false,
         "Timeout error. No response from the device."},
        {PumpCommand::Auto, 2, {-104, -100}, 2, false, "Error Input/Output"},
        {PumpCommand::Auto, 2, {-100, -104}, 2, false, "Checksum error of the received packet."},
        // Only exactly 1 counts as a confirmed write.
        {PumpCommand::Auto, 2, {2, 0}, 2, false, "Uncnown error code 0."},
        // Nothing was sent at all.
        {PumpCommand::Off, 0, {}, 0, false, "Error Input/Output"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "attempts " << c.attempts << " results " << c.results.size());
        // Attempts come from the settings; with 0 attempts nothing is sent and the command still
        // reports failure, as the last row shows.
        settings.nAttempts = c.attempts;
        link.clearRecord();
        // Queued results answer the writes in turn, and once they run out a write is confirmed:
        // {-102, -107} with three attempts gives three writes and a confirmed command.
        link.queueWriteResults(c.results);
        // The prompt count is taken before the command, so only a prompt raised by this case is
        // counted.
        const size_t asked = prompter.count();

        const bool confirmed =
            c.command == PumpCommand::Auto ? core().OnPumpAuto() : core().OnPumpOff();
        EXPECT_EQ(confirmed, c.confirmed);
        // Auto is written as 2 and Off as 1 on the command register.
        const int32_t value = c.command == PumpCommand::Auto ? 2 : 1;
        EXPECT_EQ(link.writes(),
                  std::vector<FakeLink::Request>(c.writes, {4, reg::kCommand, uint32_t(value)}));
        // A confirmed command raises no prompt; an unconfirmed one raises exactly one error prompt
        // carrying the link's text for the last result, e.g. code 0 after 2 in the {2, 0} row.
        if (c.confirmed) {
            EXPECT_EQ(prompter.count(), asked);
        } else {
            ASSERT_EQ(prompter.count(), asked + 1);
            const PromptRequest r = prompter.asked().back();
            EXPECT_EQ(r.text, text(c.command == PumpCommand::Auto ? text_id::kPumpAutoNotConfirmed
                                                                  : text_id::kPumpOffNotConfirmed)
                                  .arg(QString::fromUtf8(c.told)));
            EXPECT_EQ(r.caption, text(text_id::kErrorCaption));
            EXPECT_EQ(r.icon, PromptIcon::Error);
        }
    }
}

TEST_F(Pump, ConfirmationQuestions)
{
    for (auto [command, id] :
         {std::pair{PumpCommand::Auto, 49u}, std::pair{PumpCommand::Off, 50u}}) {
        // The question asked before either command: a warning with Yes and No buttons that
        // defaults to No.
        const PromptRequest r = core().pumps().confirmationRequest(command);
        EXPECT_EQ(r.text, text(id));
        EXPECT_EQ(r.caption, text(text_id::kWarningCaption));
        EXPECT_EQ(r.icon, PromptIcon::Warning);
        EXPECT_EQ(r.buttons, PromptButtons::YesNo);
        EXPECT_EQ(r.defaultButton, 1); // No
    }
}

} // namespace
