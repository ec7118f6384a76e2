#pragma once
// What an editor window test builds: settings, English texts, a scripted
// prompter and file dialogs, a fake clock, and a link (a FakeLink unless the
// test brings the real library).

#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "params/gui/param_editor_window.h"
#include "support/fake_clock.h"
#include "support/fake_link.h"
#include "support/scripted_file_chooser.h"
#include "support/scripted_prompter.h"

#include <QStringList>
#include <memory>

struct EditorRig
{
    explicit EditorRig(int languageIndex = 1, DeviceLink* realLink = nullptr)
        : link(realLink ? *realLink : fake)
    {
        LoadDefaultSettings(settings);
        language.setLanguage(languageIndex);
        fake.tcpOpen(QStringLiteral("127.0.0.1"), 502);
        for (uint32_t r = 150; r <= 178; ++r)
            fake.setRegister(r, r == 175 ? 417 : int32_t(r % 2));
        fake.clearRecord();
    }
    ParameterEditorServices services()
    {
        return {settings, language, link, prompter, clock, dialogs};
    }
    ParameterEditorOptions options()
    {
        ParameterEditorOptions o;
        o.autoReadDelayMs = 0;
        o.restart = {0, 0};
        return o;
    }
    // The editor's session with its worker started, as the editor start
    // builds it.
    std::unique_ptr<ParameterEditorSession> session(int firmwareVersion, bool online)
    {
        auto s = std::make_unique<ParameterEditorSession>(services(), firmwareVersion, online,
                                                          options());
        s->start();
        return s;
    }

    _tagSTRUCT_SETTINGS settings{};
    CLanguage language;
    FakeLink fake;
    DeviceLink& link;
    ScriptedPrompter prompter;
    FakeClock clock;
    ScriptedFileChooser dialogs;
};
