#pragma once
// The colour dialog of the tests: gives the queued answers in turn and
// then nothing (the operator cancels), so a chooser with no answers is one
// that never changes a colour. Every colour it was opened with is kept.

#include "widgets/state/color_chooser.h"

#include <deque>
#include <vector>

class ScriptedColourChooser final : public ColorChooser
{
public:
    ScriptedColourChooser() = default;
    explicit ScriptedColourChooser(std::optional<uint32_t> answer) { answers.push_back(answer); }

    std::optional<uint32_t> chooseColor(uint32_t initial) override
    {
        offered.push_back(initial);
        if (answers.empty())
            return std::nullopt;
        const auto a = answers.front();
        answers.pop_front();
        return a;
    }

    std::deque<std::optional<uint32_t>> answers;
    std::vector<uint32_t> offered;
};
