/*
 * Builds the record panel's controls through the placer and wires them. The record, pause and stop
 * buttons press the shared recorder, then set their enabled states from its control word and emit
 * recordingChanged with a delay. Typing in the interval field keeps m_interval in step and enables
 * Save, and so does clicking auto-record. applyOptions loads saved values into the controls.
 */
#include "database/gui/record_panel.h"

#include "database/database_text.h"
#include "database/gui/data_pictures.h"
#include "database/gui/database_window_controls.h"
#include "database/gui/database_window_layout.h"
#include "database/gui/database_window_parts.h"
#include "database/record_options.h"
#include "database/recorder.h"
#include "foundation/language.h"
#include "foundation/prompter.h"
#include "widgets/icon_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

using namespace database_text;
using namespace database_window;

RecordPanel::RecordPanel(const CLanguage& language, Prompter& prompter, RecorderShared& recorder,
                         uint32_t buttonBackground, const database_window_layout::Placer& placer,
                         QObject* parent)
    : QObject(parent), m_language(language), m_prompter(prompter), m_recorder(recorder)
{
    QWidget* c = placer.content();
    // Each icon button gets the same background and 24×24 icons, with its text as both accessible
    // name and tool tip, and is placed under its id.
    auto iconButton = [&](int id, unsigned name, int normal, int disabled) {
        auto* b = new CIconButton(c);
        b->SetBackgroundColor(buttonBackground);
        b->SetIcons(normal, 24, 24, disabled, 24, 24);
        b->setAccessibleName(language.text(name));
        b->setToolTip(language.text(name));
        return placer.put(b, id);
    };
    m_recordButton =
        iconButton(kRecord, kButtonRecord, data_pictures::kRecord, data_pictures::kRecordDisabled);
    m_pauseButton =
        iconButton(kPause, kButtonPause, data_pictures::kPause, data_pictures::kPauseDisabled);
    m_stopButton =
        iconButton(kStop, kButtonStop, data_pictures::kStop, data_pictures::kStopDisabled);

    m_autoRecord = placer.put(new QCheckBox(c), kAutoRecord);
    m_autoRecord->setAccessibleName(language.text(kTextAutoRecord));
    // The check box is multi-line in its narrow column: a text too wide for
    // one line breaks at the space nearest its middle.
    QString autoText = language.text(kTextAutoRecord);
    // The room for the text is the box's width less 24 pixels; only a text wider than that is
    // broken.
    const int room = m_autoRecord->width() - 24;
    if (m_autoRecord->fontMetrics().horizontalAdvance(autoText) > room) {
        int best = -1;
        // Example: in a text of 11 characters the middle is 5; spaces at 3 and 7 are both 2 away,
        // and 3 stays, since a later space replaces the best only when strictly nearer.
        for (int i = 0; i < autoText.size(); ++i)
            if (autoText[i] == u' ' &&
                (best < 0 || qAbs(i - autoText.size() / 2) < qAbs(best - autoText.size() / 2)))
                best = i;
        // A text with no space stays on one line however wide it is.
        if (best >= 0)
            autoText[best] = u'\n';
    }
    m_autoRecord->setText(autoText);
    auto* intervalLabel = placer.put(new QLabel(language.text(kTextInterval), c), kIntervalLabel);
    intervalLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    intervalLabel->setWordWrap(true);
    m_intervalEdit = placer.put(new QLineEdit(c), kInterval);
    m_intervalEdit->setAlignment(Qt::AlignCenter);
    m_intervalEdit->setAccessibleName(language.text(kTextInterval));
    // Only digits can be typed; an emptied field is reported when it is left.
    acceptDigits(m_intervalEdit, 6);
    whenLeft(m_intervalEdit, [this] { checkInterval(); });
    m_save = placer.put(new QPushButton(language.text(kTextSave), c), kSave);
    m_save->setAutoDefault(false);
    m_save->setEnabled(false);

    connect(m_intervalEdit, &QLineEdit::textEdited, this, &RecordPanel::OnIntervalEdited);
    // Toggling auto-record only enables Save; the choice itself is read later through
    // autoRecord().
    connect(m_autoRecord, &QCheckBox::clicked, this, [this] { m_save->setEnabled(true); });
    connect(m_save, &QPushButton::clicked, this, &RecordPanel::saveClicked);
    connect(m_recordButton, &CIconButton::clicked, this, &RecordPanel::OnRecord);
    connect(m_pauseButton, &CIconButton::clicked, this, &RecordPanel::OnPause);
    connect(m_stopButton, &CIconButton::clicked, this, &RecordPanel::OnStop);
}

void RecordPanel::applyOptions(const DatabaseOptions& options)
{
    // A stored interval outside the allowed range is pulled to the nearer bound before it is kept
    // and shown.
    m_interval =
        std::clamp(options.interval, record_options::kMinInterval, record_options::kMaxInterval);
    m_intervalEdit->setText(QString::number(m_interval));
    // Only the stored value 1 checks the box; any other value leaves it unchecked.
    m_autoRecord->setChecked(options.autoRecord == 1);
}

bool RecordPanel::autoRecord() const
{
    return m_autoRecord->isChecked();
}

void RecordPanel::setSaveEnabled(bool enabled)
{
    m_save->setEnabled(enabled);
}

bool RecordPanel::checkInterval()
{
    if (record_options::parseInterval(m_intervalEdit->text()))
        return true;
    // The last interval comes back before the message, so leaving the field
    // for the message box finds nothing more to report.
    m_intervalEdit->setText(QString::number(m_interval));
    tell(m_prompter, m_language, kCaptionWarning, m_language.text(kNotUnsigned),
         PromptIcon::Warning);
    return false;
}

void RecordPanel::OnIntervalEdited(const QString& text)
{
    // An emptied edit is being retyped: nothing to take yet (it is reported
    // if it is left so).
    const auto value = record_options::parseInterval(text);
    if (!value)
        return;
    m_interval = *value;
    const QString shown = QString::number(m_interval);
    // The field is rewritten only when the parsed number prints other than the typed text, so
    // plain typing is left alone.
    if (text != shown)
        m_intervalEdit->setText(shown);
    // Any accepted interval enables Save, even one equal to the last.
    m_save->setEnabled(true);
}

void RecordPanel::UpdateRecordButtons()
{
    // The states come from the control word alone, so they show whatever the last press left in
    // it.
    const RecordButtons b = recordButtonsFor(m_recorder.recordControl.load());
    m_recordButton->setEnabled(b.record);
    m_pauseButton->setEnabled(b.pause);
    m_stopButton->setEnabled(b.stop);
}

void RecordPanel::OnRecord()
{
    // The press goes to the recorder first, so UpdateRecordButtons reads the control word it left.
    m_recorder.pressRecord();
    UpdateRecordButtons();
    emit recordingChanged(kRecordListDelayMs);
}

void RecordPanel::OnPause()
{
    m_recorder.pressPause();
    UpdateRecordButtons();
    emit recordingChanged(kListDelayMs);
}

void RecordPanel::OnStop()
{
    m_recorder.pressStop();
    UpdateRecordButtons();
    emit recordingChanged(kListDelayMs);
}
