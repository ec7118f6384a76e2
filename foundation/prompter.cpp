/*
 * Builds the two common prompt requests and works out which answer a request's default button
 * gives, so a prompter with nobody to answer can still reply.
 */
#include "foundation/prompter.h"

PromptAnswer defaultAnswer(const PromptRequest& r)
{
    // Rows follow PromptButtons, columns the buttons in the order shown.
    static const PromptAnswer sets[][3] = {
        {PromptAnswer::Ok, PromptAnswer::Ok, PromptAnswer::Ok},
        {PromptAnswer::Ok, PromptAnswer::Cancel, PromptAnswer::Cancel},
        {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::No},
        {PromptAnswer::Yes, PromptAnswer::No, PromptAnswer::Cancel},
        {PromptAnswer::Retry, PromptAnswer::Cancel, PromptAnswer::Cancel},
        {PromptAnswer::Cancel, PromptAnswer::TryAgain, PromptAnswer::Continue},
        {PromptAnswer::Save, PromptAnswer::Discard, PromptAnswer::Cancel},
    };
    // An index outside 0..2 falls back to the first button; rows with fewer buttons repeat their
    // last answer, so YesNo with index 2 still gives No, and YesNoCancel with index 2 gives
    // Cancel.
    const int b = (r.defaultButton >= 0 && r.defaultButton < 3) ? r.defaultButton : 0;
    return sets[int(r.buttons)][b];
}

PromptRequest messageBox(const QString& caption, const QString& text, PromptIcon icon)
{
    PromptRequest r;
    r.caption = caption;
    r.text = text;
    r.icon = icon;
    return r;
}

PromptRequest yesNoQuestion(const QString& caption, const QString& text, PromptIcon icon)
{
    PromptRequest r = messageBox(caption, text, icon);
    r.buttons = PromptButtons::YesNo;
    return r;
}
