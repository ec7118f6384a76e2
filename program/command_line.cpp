/*
 * Parses the argument list, gives the usage text, and decides before Qt starts whether a window
 * can be shown.
 */
#include "program/command_line.h"

CommandLine parseCommandLine(const QStringList& arguments)
{
    CommandLine c;
    // Only the program name was given: a normal start, with neither -copy nor the usage text.
    if (arguments.size() <= 1)
        return c;
    if (arguments.at(1) == QLatin1String("-copy"))
        c.allowCopies = true;
    else
        c.proceed = false;
    return c;
}

QString usageText()
{
    return QStringLiteral("Use:\r\n"
                          "     CPL_HLC20 [-command]\r\n\r\n"
                          "Commands:\r\n"
                          "     -copy : allows you to run multiple copies of the program;\r\n");
}

bool displayAvailable(const QString& qpaPlatform, const QString& x11Display,
                      const QString& waylandDisplay)
{
    // A chosen Qt platform decides on its own: offscreen and minimal have no screen, any other
    // counts as one, whatever the display variables say.
    if (!qpaPlatform.isEmpty())
        return !qpaPlatform.startsWith(QLatin1String("offscreen")) &&
               !qpaPlatform.startsWith(QLatin1String("minimal"));
    return !x11Display.isEmpty() || !waylandDisplay.isEmpty();
}

QStringList argumentsOf(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}
