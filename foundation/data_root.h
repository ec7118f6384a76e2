#pragma once
// Where the program keeps its files and finds its help pages.
//
// The data root holds the profile CPL_HLC20.INI and the folders hlc_settings/
// and hlc_db/ (the day files). It is $HLC20_HOME when set; else, for an
// installed program, the user's own data folder; else the executable's folder
// when the program may write there (a build tree, or a copy unpacked on a
// stick that carries its data along); else the user's own data folder.
//
// The help pages (help_ru.html, help_en.html, help.css) lie beside the
// executable in a build tree or an unpacked copy. An installed program has
// them in <prefix>/share/CPL_HLC20/ and itself in <prefix>/bin/: that layout,
// pages there and none beside the executable, is what "installed" means here.
// It is told by the files, not by write access, so that an administrator who
// starts the installed program never fills /usr/bin with day files.

#include <QString>

struct AppPaths
{
    QString executableDir;
    QString dataRoot;
    // Empty: beside the executable.
    QString helpDir;
    bool installed = false;

    QString settingsDir() const { return dataRoot + QStringLiteral("/hlc_settings"); }
    QString databaseDir() const { return dataRoot + QStringLiteral("/hlc_db"); }
    QString profileFile() const { return dataRoot + QStringLiteral("/CPL_HLC20.INI"); }
    QString helpFolder() const { return helpDir.isEmpty() ? executableDir : helpDir; }
};

// The folder of the help pages of an installed program whose executable lies
// in `executableDir`.
QString installedShareDir(const QString& executableDir);

// `homeOverride` is the value of HLC20_HOME (empty when unset); a relative
// one is taken from the current folder now, so later changes of the working
// folder do not move the data. `userDataDir` is the per-user data folder.
AppPaths resolveAppPaths(const QString& executableDir, const QString& homeOverride,
                         const QString& userDataDir);

// Creates the data root, hlc_settings/ and hlc_db/ where missing. Failures
// are not reported: the windows that use the folders report their own.
void createDataFolders(const AppPaths& paths);
