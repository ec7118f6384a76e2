#pragma once
// The prompter of a worker that is stopped as a whole: every question it
// asks can be ended by interrupt(), which answers Cancel to the question on
// screen and to every later one. A session gives one to its worker, and its
// stop interrupts it before joining, so a job waiting for the operator never
// holds the stop up.
//
// Threads: ask() from any thread; interrupt() from any thread, usually the
// owner's before it joins the worker.

#include "foundation/prompter.h"

#include <stop_token>

class InterruptiblePrompter final : public Prompter
{
public:
    explicit InterruptiblePrompter(Prompter& inner) : m_inner(inner) {}

    PromptAnswer ask(const PromptRequest& request) override
    {
        return m_inner.ask(request, m_stop.get_token());
    }
    PromptAnswer ask(const PromptRequest& request, std::stop_token stop) override;
    bool canAnswer() const override { return m_inner.canAnswer(); }

    void interrupt() { m_stop.request_stop(); }
    bool interrupted() const { return m_stop.stop_requested(); }

private:
    Prompter& m_inner;
    std::stop_source m_stop;
};
