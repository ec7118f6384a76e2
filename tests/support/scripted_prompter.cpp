/*
 * Answers from a queue and records every request; one mutex guards both containers, so other
 * threads may ask while the test queues answers or reads the record.
 */
#include "support/scripted_prompter.h"

PromptAnswer ScriptedPrompter::ask(const PromptRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_asked.push_back(request);
    if (m_answers.empty())
        return defaultAnswer(request);
    const PromptAnswer a = m_answers.front();
    m_answers.pop_front();
    return a;
}

void ScriptedPrompter::queue(PromptAnswer answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<PromptRequest> ScriptedPrompter::asked() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so the caller can read it while other threads keep
    // asking.
    return m_asked;
}

size_t ScriptedPrompter::count() const
{
    std::lock_guard lock(m_mutex);
    return m_asked.size();
}
