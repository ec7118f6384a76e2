#pragma once
// The program's command line: nothing, or "-copy" to let several panels run
// side by side. Anything else is answered with the usage text.

#include <QString>
#include <QStringList>

struct CommandLine
{
    // False: show usageText() and end.
    bool proceed = true;
    // "-copy" was given.
    bool allowCopies = false;
};

// `arguments` starts with the program name. Only the first argument after
// it counts and must be exactly "-copy"; further arguments are ignored.
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();

// Whether a window can be shown: the Qt platform the user chose, else an X11
// or Wayland display. Decided before Qt starts, because Qt without a display
// aborts the program before it could say anything.
bool displayAvailable(const QString& qpaPlatform, const QString& x11Display,
                      const QString& waylandDisplay);

// The arguments as the process received them. Taken before QApplication
// removes the options it knows (-style, -platform ...), so those get the
// usage text like any other unknown argument.
QStringList argumentsOf(int argc, char** argv);
