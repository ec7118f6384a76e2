// hlc20-demo-profile <profile file> <tcp port> [ru|en] [--record]
// hlc20-demo-profile <profile file> --serial <path> [ru|en] [--record]
// Points the panel's profile at hlc20-sim, on 127.0.0.1:<tcp port> or on the
// serial line at <path> (9600 8N2 RTU), with the automatic connect, for
// run.sh. A language given replaces the profile's; without one, a new
// profile is Russian and a stored one keeps its own. --record also lets the
// panel record from its start (the package test checks the day file an
// installed panel writes).

#include "demo/demo_profile.h"
#include "foundation/language.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    const bool record = args.removeAll(QStringLiteral("--record")) > 0;
    QTextStream err(stderr);
    demo_profile::DemoLink link;
    bool linkOk = false;
    if (args.size() >= 4 && args[2] == QLatin1String("--serial")) {
        link.serialPath = args[3];
        linkOk = !link.serialPath.isEmpty();
        args.removeAt(2); // what follows is read as after a port
    } else if (args.size() >= 3) {
        link.tcpPort = args[2].toInt(&linkOk);
        linkOk = linkOk && link.tcpPort >= 1 && link.tcpPort <= 65535;
    }
    const QString lang = args.size() >= 4 ? args[3] : QString();
    if (args.size() < 3 || args.size() > 4 || !linkOk ||
        (args.size() == 4 && lang != QLatin1String("ru") && lang != QLatin1String("en"))) {
        err << "usage: hlc20-demo-profile <profile file> <tcp port 1..65535> [ru|en] [--record]\n"
               "       hlc20-demo-profile <profile file> --serial <path> [ru|en] [--record]\n"
               "       the language, when given, replaces the one the profile holds;\n"
               "       --record: the panel records from its start\n";
        return 2;
    }
    std::optional<int> language;
    if (!lang.isEmpty())
        language = lang == QLatin1String("en") ? 1 : 0;
    QString error;
    _tagSTRUCT_SETTINGS written{};
    if (!demo_profile::write(args[1], link, language, record, &error, &written)) {
        err << "hlc20-demo-profile: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "== demo: "
                        << (languageOf(written.nLanguage) == Language::English ? "English"
                                                                               : "Russian")
                        << ", data folder " << QFileInfo(args[1]).absolutePath() << "\n";
    return 0;
}
