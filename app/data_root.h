#pragma once
// Where the program keeps its files. The data root holds the profile
// CPL_HLC20.INI and the folders hlc_settings/ and hlc_db/ (the day files).
// It is $HLC20_HOME when set; else the executable's folder when the program
// may write there (a copy unpacked on a stick carries its data along);
// else the user's own data folder.

#include <QString>

struct AppPaths
{
    QString executableDir;
    QString dataRoot;

    QString settingsDir() const { return dataRoot + QStringLiteral("/hlc_settings"); }
    QString databaseDir() const { return dataRoot + QStringLiteral("/hlc_db"); }
    QString profileFile() const { return dataRoot + QStringLiteral("/CPL_HLC20.INI"); }
};

// `homeOverride` is the value of HLC20_HOME (empty when unset); a relative
// one is taken from the current folder now, so later changes of the working
// folder do not move the data. `userDataDir` is the per-user data folder.
AppPaths resolveAppPaths(const QString& executableDir, const QString& homeOverride,
                         const QString& userDataDir);

// Creates the data root, hlc_settings/ and hlc_db/ where missing. Failures
// are not reported: the windows that use the folders report their own.
void createDataFolders(const AppPaths& paths);
