// hlc20-demo-profile <profile file> <tcp port> [ru|en]
// Points the panel's profile at hlc20-sim on 127.0.0.1:<tcp port> with the
// automatic connect, for run.sh. The language applies to a new profile only.

#include "demo/demo_profile.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream err(stderr);
    bool portOk = false;
    const int port = args.size() >= 3 ? args[2].toInt(&portOk) : 0;
    const QString lang = args.size() >= 4 ? args[3] : QStringLiteral("ru");
    if (args.size() < 3 || args.size() > 4 || !portOk || port < 1 || port > 65535 ||
        (lang != QLatin1String("ru") && lang != QLatin1String("en"))) {
        err << "usage: hlc20-demo-profile <profile file> <tcp port 1..65535> [ru|en]\n";
        return 2;
    }
    QString error;
    if (!demo_profile::write(args[1], port, lang == QLatin1String("en") ? 1 : 0, &error)) {
        err << "hlc20-demo-profile: " << error << "\n";
        return 1;
    }
    return 0;
}
