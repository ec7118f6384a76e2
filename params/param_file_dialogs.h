#pragma once
// The file dialogs of the parameter editor, so that tests can answer them.
// Filters are given in the Windows form of the string table
// ("description|pattern|...||").

#include <QString>

class ParamFileDialogs
{
public:
    virtual ~ParamFileDialogs() = default;
    // The chosen path, or empty when the operator cancelled. The dialog asks
    // before overwriting an existing file.
    virtual QString saveFile(const QString& proposedName, const QString& filter,
                             const QString& defaultSuffix) = 0;
    virtual QString openFile(const QString& filter, const QString& defaultSuffix) = 0;
};

// "Settings file HLC-20 (*.hlc20)|*.hlc20||" as a Qt filter
// "Settings file HLC-20 (*.hlc20)"; Qt's own ";;" filters pass unchanged.
QString qtFileFilter(const QString& windowsFilter);
