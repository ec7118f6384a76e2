#pragma once
// Opens files in the desktop's program for them.

#include "app/file_opener.h"

class DesktopFileOpener final : public FileOpener
{
public:
    bool open(const QString& path) override;
};
