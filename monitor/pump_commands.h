#pragma once
// The operator's pump commands: switch the controller to automatic mode or
// switch the pump off, by writing the command register. The window asks for
// the confirmation (confirmationRequest) before it calls the command.

#include "foundation/prompter.h"

#include <cstdint>

class CLanguage;
class DeviceLink;
struct _tagSTRUCT_SETTINGS;

enum class PumpCommand { Auto, Off };

class PumpCommands
{
public:
    // `settings` is read at the moment of use (device address, attempts).
    PumpCommands(const _tagSTRUCT_SETTINGS& settings, DeviceLink& link, Prompter& prompter,
                 const CLanguage& language);

    // The Yes/No question to put before the command (default No).
    PromptRequest confirmationRequest(PumpCommand command) const;

    // Writes the command up to nAttempts times until the device confirms it.
    // Unconfirmed: tells the operator (id 70) and returns false.
    bool OnPumpAuto() { return send(PumpCommand::Auto); }
    bool OnPumpOff() { return send(PumpCommand::Off); }
    bool send(PumpCommand command);

private:
    const _tagSTRUCT_SETTINGS& m_settings;
    DeviceLink& m_link;
    Prompter& m_prompter;
    const CLanguage& m_language;
};
