#pragma once
// The file dialog of the tests: records what was asked and gives the answer
// the test set (nothing: the operator cancels).

#include "foundation/file_chooser.h"

#include <vector>

class ScriptedFileChooser final : public FileChooser
{
public:
    std::optional<FileChoice> chooseSave(const FileRequest& request) override
    {
        asked.push_back(request);
        saving.push_back(true);
        return answer;
    }
    std::optional<FileChoice> chooseOpen(const FileRequest& request) override
    {
        asked.push_back(request);
        saving.push_back(false);
        return answer;
    }

    std::optional<FileChoice> answer;
    std::vector<FileRequest> asked;
    std::vector<bool> saving; // per request: a save (true) or an open dialog
};
