#pragma once
// The Prompter of a panel started without a screen (the offscreen or
// minimal platform): nobody could answer a message box there, so the
// question is written to the standard error stream and answered with its
// default button instead of waiting for ever.

#include "foundation/prompter.h"

#include <cstdio>

class HeadlessPrompter final : public Prompter
{
public:
    explicit HeadlessPrompter(std::FILE* out = stderr) : m_out(out) {}
    PromptAnswer ask(const PromptRequest& request) override;
    bool canAnswer() const override { return false; }

private:
    std::FILE* m_out;
};
