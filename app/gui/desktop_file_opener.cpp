#include "app/gui/desktop_file_opener.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopFileOpener::open(const QString& path)
{
    // Web addresses go to the browser as they are; anything else is a file
    // path, whatever characters its name holds.
    const QUrl web(path, QUrl::StrictMode);
    const bool isWeb = web.isValid() && (web.scheme() == QLatin1String("http") ||
                                         web.scheme() == QLatin1String("https"));
    return QDesktopServices::openUrl(isWeb ? web : QUrl::fromLocalFile(path));
}
