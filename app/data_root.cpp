/*
 * Picks the data root from three choices in order and creates its two folders beneath it.
 */
#include "app/data_root.h"

#include <QDir>
#include <QFileInfo>

AppPaths resolveAppPaths(const QString& executableDir, const QString& homeOverride,
                         const QString& userDataDir)
{
    AppPaths p;
    p.executableDir = QDir::cleanPath(QDir(executableDir).absolutePath());
    // A set HLC20_HOME wins even over a writable executable folder; an executable folder that is
    // not a directory or not writable falls through to the per-user folder.
    if (!homeOverride.isEmpty())
        p.dataRoot = QDir::cleanPath(QDir(homeOverride).absolutePath());
    else if (QFileInfo(p.executableDir).isDir() && QFileInfo(p.executableDir).isWritable())
        p.dataRoot = p.executableDir;
    else
        p.dataRoot = QDir::cleanPath(QDir(userDataDir).absolutePath());
    return p;
}

void createDataFolders(const AppPaths& paths)
{
    QDir().mkpath(paths.settingsDir());
    QDir().mkpath(paths.databaseDir());
}
