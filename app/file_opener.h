#pragma once
// Opens a file in the program the desktop associates with it (help pages,
// saved reports, exported workbooks), so tests can see what would be opened.

#include <QString>

class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // False when nothing could be started for the file.
    virtual bool open(const QString& path) = 0;
};
