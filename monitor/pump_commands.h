#pragma once
// The operator's pump commands: switch the controller to automatic mode or
// switch the pump off, by writing the command register. The session asks for
// the confirmation (confirmationRequest), runs write() on a worker and tells
// the operator (notConfirmedRequest) back on its own thread.

#include "foundation/prompter.h"

#include <atomic>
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

    // What the last attempt of a write heard.
    struct Written
    {
        bool confirmed = false;
        // The library's result and the device's error code, for the message.
        int result = 0;
        uint32_t deviceError = 0;
    };

    // Writes the command up to nAttempts times until the device confirms it;
    // `stop`, when raised, ends it before the next attempt. Asks nothing:
    // safe on any thread.
    Written write(PumpCommand command, const std::atomic<bool>* stop = nullptr);
    // What the operator is told when the device did not confirm: the
    // command's name, then what the link said to the last attempt.
    PromptRequest notConfirmedRequest(PumpCommand command, const Written& written) const;

    // write() and, unconfirmed, the message, on the calling thread (which
    // may block for every attempt).
    bool OnPumpAuto() { return send(PumpCommand::Auto); }
    bool OnPumpOff() { return send(PumpCommand::Off); }
    bool send(PumpCommand command);

private:
    const _tagSTRUCT_SETTINGS& m_settings;
    DeviceLink& m_link;
    Prompter& m_prompter;
    const CLanguage& m_language;
};
