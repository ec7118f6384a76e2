#include "monitor/pump_commands.h"

#include "app/device_link.h"
#include "app/language.h"
#include "app/settings_record.h"
#include "hl20dll.h"

PumpCommands::PumpCommands(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link,
                           Prompter& prompter, const CLanguage& language)
    : m_settings(settings), m_link(link), m_prompter(prompter), m_language(language)
{
}

PromptRequest PumpCommands::confirmationRequest(PumpCommand command) const
{
    PromptRequest request;
    request.caption = m_language.text(1);
    request.text = m_language.text(command == PumpCommand::Auto ? 49 : 50);
    request.icon = PromptIcon::Warning;
    request.buttons = PromptButtons::YesNo;
    request.defaultButton = 1;
    return request;
}

bool PumpCommands::send(PumpCommand command)
{
    // The device's command codes: 2 automatic mode, 1 pump off.
    const int32_t value = (command == PumpCommand::Auto) ? 2 : 1;
    for (int attempt = 0; attempt < m_settings.nAttempts; ++attempt) {
        if (m_link.write06(uint32_t(m_settings.nDeviceAddress), kCommandRegister, value) ==
            HL20_WRITE_CONFIRMED)
            return true;
    }
    PromptRequest request;
    request.caption = m_language.text(2);
    request.text = m_language.text(70);
    request.icon = PromptIcon::Error;
    m_prompter.ask(request);
    return false;
}
