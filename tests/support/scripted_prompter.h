#pragma once
// A Prompter that records every question and answers from a script; when the
// script runs out it gives the request's default button.

#include "foundation/prompter.h"

#include <deque>
#include <mutex>
#include <vector>

class ScriptedPrompter final : public Prompter
{
public:
    PromptAnswer ask(const PromptRequest& request) override;

    void queue(PromptAnswer answer);
    std::vector<PromptRequest> asked() const;
    size_t count() const;

private:
    mutable std::mutex m_mutex;
    std::deque<PromptAnswer> m_answers;
    std::vector<PromptRequest> m_asked;
};
