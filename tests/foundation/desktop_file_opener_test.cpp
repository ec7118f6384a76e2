// Help and web links always do something: where the desktop has no handler,
// HTML pages show in our own viewer and a web address in a message.

#include "foundation/gui/desktop_file_opener.h"
#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "support/scripted_prompter.h"

#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

class DesktopFileOpenerTest : public QObject
{
    Q_OBJECT

private slots:
    void withoutADesktopHandler_data();
    void withoutADesktopHandler();
    void theDesktopGoesFirst();
};

void DesktopFileOpenerTest::withoutADesktopHandler_data()
{
    QTest::addColumn<QString>("file");    // written into a temporary folder; empty: none
    QTest::addColumn<QString>("address"); // opened instead of a file when set
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("viewer");
    QTest::addColumn<bool>("message");
    QTest::addRow("help page") << "help_en.html"
                               << "" << true << true << false;
    QTest::addRow("web link") << ""
                              << "https://hlc20-panel.example/" << true << false << true;
    QTest::addRow("a workbook") << "Table_13122026.xls"
                                << "" << false << false << false;
}

void DesktopFileOpenerTest::withoutADesktopHandler()
{
    QFETCH(QString, file);
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QFETCH(bool, viewer);
    QFETCH(bool, message);

    QTemporaryDir dir;
    QString target = address;
    if (!file.isEmpty()) {
        target = dir.filePath(file);
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<html><head><title>Help</title></head><body><p>Marker 4711</p></body></html>");
    }
    CLanguage language;
    language.setLanguage(1);
    ScriptedPrompter prompter;
    QStringList asked;
    DesktopFileOpener opener(
        prompter, [&] { return &language; },
        [&](const QString& p) {
            asked << p;
            return false;
        });

    QCOMPARE(opener.open(target), opened);
    QCOMPARE(asked, QStringList{target}); // the desktop is always asked first
    QCOMPARE(opener.viewer() != nullptr, viewer);
    if (viewer) {
        QVERIFY(opener.viewer()->toPlainText().contains(QStringLiteral("Marker 4711")));
        QVERIFY(opener.viewer()->window()->isVisible());
        QCOMPARE(opener.viewer()->window()->windowTitle(), QStringLiteral("Help"));
    }
    QCOMPARE(prompter.count(), message ? size_t(1) : size_t(0));
    if (message) {
        const PromptRequest r = prompter.asked()[0];
        QVERIFY(r.text.contains(address));
        QCOMPARE(r.text, language.text(text_id::kNoBrowser).arg(address));
        QCOMPARE(r.caption, language.text(text_id::kProgramCaption));
    }
}

void DesktopFileOpenerTest::theDesktopGoesFirst()
{
    ScriptedPrompter prompter;
    DesktopFileOpener opener(
        prompter, [] { return nullptr; }, [](const QString&) { return true; });
    QVERIFY(opener.open(QStringLiteral("https://hlc20-panel.example/")));
    QVERIFY(opener.open(QStringLiteral("/nonexistent/help_ru.html")));
    QCOMPARE(prompter.count(), size_t(0));
    QVERIFY(!opener.viewer());
}

QTEST_MAIN(DesktopFileOpenerTest)
#include "desktop_file_opener_test.moc"
