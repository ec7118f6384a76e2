/*
 * Sends the pump's Auto or Off command to the device as one register write and builds the prompts
 * around it: a Yes/No warning to confirm beforehand, and an error naming the command and the last
 * link result when no attempt was confirmed. send() writes and shows that error itself. write()
 * can also be called with a stop flag.
 */
#include "monitor/pump_commands.h"

#include "foundation/device_link.h"
#include "foundation/language.h"
#include "foundation/link_result_text.h"
#include "foundation/settings_record.h"
#include "foundation/text_ids.h"
#include "hl20dll.h"
#include "station/register_map.h"

PumpCommands::PumpCommands(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link,
                           Prompter& prompter, const CLanguage& language)
    : m_settings(settings), m_link(link), m_prompter(prompter), m_language(language)
{
}

PromptRequest PumpCommands::confirmationRequest(PumpCommand command) const
{
    PromptRequest request;
    request.caption = m_language.text(text_id::kWarningCaption);
    request.text = m_language.text(command == PumpCommand::Auto ? text_id::kConfirmPumpAuto
                                                                : text_id::kConfirmPumpOff);
    request.icon = PromptIcon::Warning;
    request.buttons = PromptButtons::YesNo;
    request.defaultButton = 1;
    return request;
}

PumpCommands::Written PumpCommands::write(PumpCommand command, const std::atomic<bool>* stop)
{
    const int32_t value =
        (command == PumpCommand::Auto) ? reg::kCommandPumpAuto : reg::kCommandPumpOff;
    // Without an attempt nothing reached the device: an I/O error.
    Written written;
    written.result = HL20_IO_ERROR;
    // With nAttempts at 0 or below the loop never runs, and the caller gets the I/O error with no
    // device error. With 3 attempts, two failures and then a confirmation, the third write returns
    // confirmed.
    for (int attempt = 0; attempt < m_settings.nAttempts; ++attempt) {
        // The stop flag is checked only before an attempt, so a write already sent runs to its end
        // first.
        if (stop && stop->load())
            return written;
        written.result = m_link.write06(uint32_t(m_settings.nDeviceAddress), reg::kCommand, value);
        if (written.result == HL20_WRITE_CONFIRMED) {
            written.confirmed = true;
            return written;
        }
        // Overwritten on each failed attempt, so after the loop it belongs to the same attempt as
        // written.result.
        written.deviceError = m_link.deviceError();
    }
    return written;
}

PromptRequest PumpCommands::notConfirmedRequest(PumpCommand command, const Written& written) const
{
    PromptRequest request;
    request.caption = m_language.text(text_id::kErrorCaption);
    // Which command failed comes first, then what the link said to the
    // last attempt.
    request.text = m_language
                       .text(command == PumpCommand::Auto ? text_id::kPumpAutoNotConfirmed
                                                          : text_id::kPumpOffNotConfirmed)
                       .arg(ioErrorMessage(m_language, written.result, written.deviceError));
    request.icon = PromptIcon::Error;
    return request;
}

bool PumpCommands::send(PumpCommand command)
{
    const Written written = write(command);
    if (written.confirmed)
        return true;
    // The error prompt is shown only on failure. On success the caller learns the outcome only
    // from the return value.
    m_prompter.ask(notConfirmedRequest(command, written));
    return false;
}
