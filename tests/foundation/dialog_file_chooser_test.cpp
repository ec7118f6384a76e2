// The file dialog opens in the folder it was given, then where the operator
// chose the last file.

#include "foundation/gui/dialog_file_chooser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class DialogFileChooserTest : public QObject
{
    Q_OBJECT

private slots:
    void opensWhereItWasToldThenWhereTheLastFileWas()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("settings"));
        const QString second = dir.filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(first) && QDir().mkpath(second));
        // An empty file, so the dialog has an existing file to select for opening.
        const QString chosen = second + QStringLiteral("/station.hlc20");
        {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        DialogFileChooser chooser;
        chooser.setFolder(first);
        // The request carries a default suffix and one filter in the bar-separated form.
        const FileRequest request{QString(), QStringLiteral("hlc20"),
                                  {QStringLiteral("HLC-20 (*.hlc20)|*.hlc20||")}};

        // Seen as it opens; the first one is answered with a file in
        // another folder, the second one is cancelled.
        QStringList opened;
        // Schedules a zero-delay timer before the modal dialog starts; the timer runs inside the
        // dialog's loop, records the folder it opened in, then either accepts the chosen file or
        // rejects.
        const auto answer = [&](bool choose) {
            QTimer::singleShot(0, [&opened, choose, chosen] {
                auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(d);
                opened << QDir(d->directory()).absolutePath();
                if (choose) {
                    d->selectFile(chosen);
                    // Accept is queued, so it runs from the dialog's loop after this callback has
                    // returned.
                    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
                } else {
                    d->reject();
                }
            });
        };
        answer(true);
        // Blocks in the dialog until the timer answers it.
        const std::optional<FileChoice> choice = chooser.chooseOpen(request);
        QVERIFY(choice);
        QCOMPARE(choice->path, chosen);
        answer(false);
        // A cancelled dialog gives an empty optional.
        QVERIFY(!chooser.chooseOpen(request));
        // The second dialog opened in the folder of the file chosen first, not in the folder
        // passed to setFolder.
        QCOMPARE(opened, (QStringList{QDir(first).absolutePath(), QDir(second).absolutePath()}));
    }
};

QTEST_MAIN(DialogFileChooserTest)
#include "dialog_file_chooser_test.moc"
