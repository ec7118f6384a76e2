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

// The arguments as the process received them. Taken before QApplication
// removes the options it knows (-style, -platform ...), so those get the
// usage text like any other unknown argument.
QStringList argumentsOf(int argc, char** argv);
