#pragma once
// Opens a file in the program the desktop associates with it (help pages,
// saved reports, exported workbooks), or a web address (http, https) in the
// browser, so tests can see what would be opened.

#include <QString>

class FileOpener
{
public:
    virtual ~FileOpener() = default;
    // False when nothing could be started for the file or address.
    virtual bool open(const QString& path) = 0;
};
