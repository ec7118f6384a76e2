/*
 * Hands a local path to the desktop as a file URL.
 */
#include "app/desktop_file_opener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopFileOpener::open(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
