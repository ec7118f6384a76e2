// hlc20-export: day files to workbooks from the command line, with the same
// core as the database window's export.
//
//   hlc20-export [--format xls|xlsx|csv] [-o FOLDER] [--language ru|en] DAYFILE...
//
// Each day file DDMMYYYY.db becomes FOLDER/Table_DDMMYYYY.<format>. A file
// that fails is reported on standard error and the others are still
// written; a second day file of a name already exported in this call is
// refused, never written over the first one's workbook. The exit code is 0
// only when every file was written (1 when one failed or was refused, 2 for
// a wrong command line). Workbooks get the permissions the user's umask
// gives new files.

#include "database/day_export.h"
#include "database/export_text.h"
#include "foundation/language.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>

namespace {

void print(std::FILE* stream, QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // Under a file-size limit (ulimit -f) a write past it fails with EFBIG,
    // which is reported as "too large" for that file, instead of the signal
    // ending the program with a temporary workbook left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    CLanguage language;
    language.setLanguage(Language::English);
    WorkbookFormat format = WorkbookFormat::Xls;
    QString folder = QStringLiteral(".");
    QStringList dayFiles;

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The language first, so that every message that follows uses it.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == QLatin1String("--language"))
            language.setLanguage(args[i + 1] == QLatin1String("ru") ? Language::Russian
                                                                    : Language::English);

    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            print(stdout, language.text(export_text::kCliUsage));
            return 0;
        }
        if (a == QLatin1String("--format") && hasValue) {
            if (!workbook::formatFromName(args[++i].toStdString(), &format)) {
                print(stderr, language.text(export_text::kCliUnknownOption).arg(args[i]));
                return 2;
            }
        } else if (a == QLatin1String("-o") && hasValue) {
            folder = args[++i];
        } else if (a == QLatin1String("--language") && hasValue) {
            ++i;
        } else if (a.startsWith(u'-') && a.size() > 1) {
            print(stderr, language.text(export_text::kCliUnknownOption).arg(a));
            print(stderr, language.text(export_text::kCliUsage));
            return 2;
        } else {
            dayFiles << a;
        }
    }
    if (dayFiles.isEmpty()) {
        print(stderr, language.text(export_text::kCliUsage));
        return 2;
    }
    if (!QFileInfo(folder).isDir()) {
        print(stderr, language.text(export_text::kCliFolderMissing).arg(folder));
        return 2;
    }

    const QStringList header = day_export::headerTexts(language);
    int failures = 0;
    // Workbooks this call wrote: a second day file of the same name would
    // replace the first one's workbook, so it is refused.
    QStringList written;
    for (const QString& dayFile : dayFiles) {
        const QString name = QFileInfo(dayFile).fileName();
        const QString target =
            QDir(folder).filePath(day_export::defaultTargetName(name) + u'.' +
                                  QString::fromLatin1(workbook::extension(format)));
        const QString targetKey = QFileInfo(target).absoluteFilePath();
        if (written.contains(targetKey)) {
            ++failures;
            print(stderr, language.text(export_text::kCliSameTarget)
                              .arg(dayFile, QDir::toNativeSeparators(target)));
            continue;
        }
        const day_export::Result r = day_export::run({dayFile, target, format, header, {}});
        if (r.status == day_export::Status::Written) {
            written << targetKey;
            print(stdout, language.text(export_text::kCliWritten)
                              .arg(dayFile, QDir::toNativeSeparators(target))
                              .arg(r.records));
            if (const auto ignored = day_export::ignoredRequest(r, dayFile, language))
                print(stderr, ignored->text);
            continue;
        }
        ++failures;
        const auto request = day_export::failureRequest(r, name, target, language);
        // The window ends silently when a header cannot be read; a script
        // needs to know which file it was.
        const QString text = request ? request->text : language.text(export_text::kReadFailed);
        print(stderr, dayFile + QStringLiteral(": ") + text);
    }
    return failures == 0 ? 0 : 1;
}
