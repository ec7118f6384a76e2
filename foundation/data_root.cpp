#include "foundation/data_root.h"

#include <QDir>
#include <QFileInfo>

// The install rules set this from the install folders (bin/ to
// share/CPL_HLC20/); the default is the usual layout.
#ifndef HLC_SHARE_FROM_BIN
#define HLC_SHARE_FROM_BIN "../share/CPL_HLC20"
#endif

namespace {
// The page every installation has; its presence marks a folder of help pages.
const QString kHelpMarker = QStringLiteral("/help_ru.html");
} // namespace

QString installedShareDir(const QString& executableDir)
{
    return QDir::cleanPath(QDir(executableDir).absolutePath() + QStringLiteral("/") +
                           QStringLiteral(HLC_SHARE_FROM_BIN));
}

AppPaths resolveAppPaths(const QString& executableDir, const QString& homeOverride,
                         const QString& userDataDir)
{
    AppPaths p;
    p.executableDir = QDir::cleanPath(QDir(executableDir).absolutePath());
    const QString share = installedShareDir(p.executableDir);
    p.installed =
        !QFileInfo::exists(p.executableDir + kHelpMarker) && QFileInfo::exists(share + kHelpMarker);
    if (p.installed)
        p.helpDir = share;

    if (!homeOverride.isEmpty())
        p.dataRoot = QDir::cleanPath(QDir(homeOverride).absolutePath());
    else if (!p.installed && QFileInfo(p.executableDir).isDir() &&
             QFileInfo(p.executableDir).isWritable())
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
