// Help, web links and saved files always do something: where the desktop
// has no handler, HTML pages show in our own viewer (usable beside the main
// window), a web address and a file's path in a message.

#include "foundation/gui/desktop_file_opener.h"
#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "support/scripted_prompter.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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
    QTest::addColumn<unsigned>("message"); // its text id, 0: none
    QTest::addRow("help page") << "help_en.html"
                               << "" << true << true << 0u;
    QTest::addRow("web link") << ""
                              << "https://hlc20-panel.example/" << true << false
                              << text_id::kNoBrowser;
    QTest::addRow("a workbook: its path to copy")
        << "Table_13122026.xls"
        << "" << false << false << text_id::kNoProgramForFile;
}

void DesktopFileOpenerTest::withoutADesktopHandler()
{
    QFETCH(QString, file);
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QFETCH(bool, viewer);
    QFETCH(unsigned, message);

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
    // The main window is up: the viewer is a window of its own above it, and
    // nothing blocks it.
    QWidget owner;
    owner.show();
    opener.setOwner(&owner);

    QCOMPARE(opener.open(target), opened);
    QCOMPARE(asked, QStringList{target}); // the desktop is always asked first
    QCOMPARE(opener.viewer() != nullptr, viewer);
    if (viewer) {
        QVERIFY(opener.viewer()->toPlainText().contains(QStringLiteral("Marker 4711")));
        QWidget* window = opener.viewer()->window();
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Help"));
        QCOMPARE(window->parentWidget(), &owner);
        QVERIFY(window->isWindow() && !window->isModal());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->isEnabled() && opener.viewer()->isEnabled());
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
    }
    QCOMPARE(prompter.count(), message != 0 ? size_t(1) : size_t(0));
    if (message != 0) {
        const PromptRequest r = prompter.asked()[0];
        const QString shown = address.isEmpty() ? QDir::toNativeSeparators(target) : address;
        QCOMPARE(r.text, language.text(message).arg(shown));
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
