#include "foundation/interruptible_prompter.h"

#include <stop_token>

PromptAnswer InterruptiblePrompter::ask(const PromptRequest& request, std::stop_token stop)
{
    // Either stop ends the question: the caller's own or this prompter's.
    std::stop_source both;
    const std::stop_callback fromCaller(stop, [&] { both.request_stop(); });
    const std::stop_callback fromHere(m_stop.get_token(), [&] { both.request_stop(); });
    return m_inner.ask(request, both.get_token());
}
