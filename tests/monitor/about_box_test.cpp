// The about box: its texts and versions, its colours, the web link, Help and
// System Info.

#include "foundation/language.h"
#include "foundation/settings_record.h"
#include "foundation/text_ids.h"
#include "main_window_fixture.h"
#include "monitor/gui/about_box.h"
#include "monitor/gui/system_info_window.h"
#include "widgets/xicon.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

// Each private slot runs as a test, and a slot ending in _data fills the rows that its namesake
// fetches with QFETCH, once per row.
class AboutBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void textsAndVersions_data();
    void textsAndVersions();
    void coloursFollowTheStyle_data();
    void coloursFollowTheStyle();
    void linkAddress_data();
    void linkAddress();
    void linkOpensTheProjectPage();
    void helpAndOk();
    void systemInfoListsThePlatformFacts();
};

namespace {

// Builds one about box for a test from a fresh settings record, language and recording opener; the
// box member is declared last, so it is destroyed before the settings, language and opener it was
// built with.
struct Box
{
    explicit Box(int language = 1, int style = 1)
    {
        // Defaults come first so that the chosen style is not overwritten by them.
        LoadDefaultSettings(settings);
        settings.nStyle = style;
        lang.setLanguage(language);
        // The Help callback only counts calls, which lets helpAndOk see that Help reached it
        // without opening anything.
        box = std::make_unique<CAboutDlg>(settings, lang, opener, [this] { ++helpCalls; });
    }
    // Finds a child by object name "ctl" plus the id, so id 7 looks for "ctl7"; a missing child or
    // one of another type gives nullptr.
    template <class T> T* control(int id)
    {
        return box->findChild<T*>(QStringLiteral("ctl%1").arg(id));
    }

    _tagSTRUCT_SETTINGS settings{};
    CLanguage lang;
    RecordingOpener opener;
    int helpCalls = 0;
    std::unique_ptr<CAboutDlg> box;
};

} // namespace

void AboutBoxTest::textsAndVersions_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("firmware");
    // Language 0 is Russian and 1 is English, as the Box constructor passes it to setLanguage.
    QTest::addRow("Russian") << 0 << QStringLiteral("Версия программы 1.1")
                             << QStringLiteral("Версия микропрограммы 1 - 10");
    QTest::addRow("English") << 1 << QStringLiteral("Program version 1.1")
                             << QStringLiteral("Firmware version 1 - 10");
}

void AboutBoxTest::textsAndVersions()
{
    QFETCH(int, language);
    QFETCH(QString, program);
    QFETCH(QString, firmware);
    Box b(language);
    QCOMPARE(b.box->windowTitle(), b.lang.text(text_id::kAbout));
    QCOMPARE(b.control<QLabel>(about_box::kProgramVersion)->text(), program);
    QCOMPARE(b.control<QLabel>(about_box::kFirmwareVersions)->text(), firmware);
    QCOMPARE(b.control<QLabel>(about_box::kTitle)->text(), b.lang.text(text_id::kAboutTitle));
    QVERIFY(b.control<QLabel>(about_box::kTitle)->font().bold());
    QCOMPARE(b.control<QLabel>(about_box::kTitle)->font().pointSize(), 14);
    QCOMPARE(b.control<QLabel>(about_box::kMaker)->text(), b.lang.text(text_id::kCopyright));
    QCOMPARE(b.control<QLabel>(about_box::kAuthor)->text(), b.lang.text(text_id::kAuthor));
    // The expected description has its CR LF pairs turned into LF, so the label must hold the text
    // with bare line feeds.
    QCOMPARE(b.control<QLabel>(about_box::kDescription)->text(),
             b.lang.text(text_id::kProgramDescription).replace("\r\n", "\n"));
    QCOMPARE(b.control<QPushButton>(about_box::kSystemInfo)->text(),
             b.lang.text(text_id::kSystemInfo));
    QCOMPARE(b.control<QPushButton>(about_box::kHelp)->text(), b.lang.text(text_id::kHelp));
    QCOMPARE(b.control<QPushButton>(about_box::kOk)->text(), b.lang.text(text_id::kOk));
    // Both emblems must show icon 190 at 48 by 48.
    for (int id : {about_box::kLeftEmblem, about_box::kRightEmblem}) {
        QCOMPARE(b.control<CXIcon>(id)->currentIconId(), 190);
        QCOMPARE(b.control<CXIcon>(id)->size(), QSize(48, 48));
    }
    QVERIFY(!b.control<QLabel>(about_box::kBanner)->pixmap().isNull());
}

void AboutBoxTest::coloursFollowTheStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addRow("own colours") << 1;
    QTest::addRow("system colours") << 0;
}

void AboutBoxTest::coloursFollowTheStyle()
{
    QFETCH(int, style);
    Box b(1, style);
    // Style 1 must show this colour as the window background, and style 0 must show the
    // application palette's instead.
    const QColor own(0x86, 0x94, 0xA8); // the default background
    const QColor shown = b.box->palette().color(QPalette::Window);
    QCOMPARE(shown == own, style != 0);
    if (style == 0)
        QCOMPARE(shown, QApplication::palette().color(QPalette::Window));
}

void AboutBoxTest::linkAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    // Only text between an opening and a later closing anchor tag counts as the address; text
    // without tags, tags in the wrong order and empty text all give an empty string.
    QTest::addRow("marked") << "Project web site: <a>https://hlc20-panel.example/</a>"
                            << "https://hlc20-panel.example/";
    QTest::addRow("unmarked") << "https://hlc20-panel.example/"
                              << "";
    QTest::addRow("closed before opened") << "</a>x<a>"
                                          << "";
    QTest::addRow("empty") << ""
                           << "";
}

void AboutBoxTest::linkAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    QCOMPARE(CAboutDlg::linkAddress(text), address);
}

void AboutBoxTest::linkOpensTheProjectPage()
{
    Box b(0);
    auto* link = b.control<QLabel>(about_box::kLink);
    // The address is taken from the language's own link text, so this test follows whatever the
    // translation holds.
    const QString address = CAboutDlg::linkAddress(b.lang.text(text_id::kProjectLink));
    QVERIFY(address.startsWith(QLatin1String("https://")));
    QVERIFY(link->text().contains(QStringLiteral("href=\"%1\"").arg(address)));
    QVERIFY(link->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    // The signal is emitted directly, and the recording opener must then hold exactly that one
    // address.
    emit link->linkActivated(address);
    QCOMPARE(b.opener.opened, QStringList{address});
}

void AboutBoxTest::helpAndOk()
{
    Box b;
    b.box->show();
    // Help must reach the callback once and leave the box open; OK must then hide it with the
    // Accepted result.
    QTest::mouseClick(b.control<QPushButton>(about_box::kHelp), Qt::LeftButton);
    QCOMPARE(b.helpCalls, 1);
    QVERIFY(b.box->isVisible());
    QTest::mouseClick(b.control<QPushButton>(about_box::kOk), Qt::LeftButton);
    QVERIFY(!b.box->isVisible());
    QCOMPARE(b.box->result(), int(QDialog::Accepted));
}

void AboutBoxTest::systemInfoListsThePlatformFacts()
{
    Box b;
    b.box->show();
    QMap<QString, QString> shown;
    // The info window's title and table are read before accept() closes it, and the checks come
    // afterwards.
    QTest::mouseClick(b.control<QPushButton>(about_box::kSystemInfo), Qt::LeftButton);
    // A window of its own above the about box, modal to nothing.
    auto* info = b.box->findChild<SystemInfoWindow*>();
    QVERIFY(info && info->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
    const QString title = info->windowTitle();
    auto* table = info->findChild<QTableWidget*>(QStringLiteral("facts"));
    // Without a facts table the loop does not run, so the map stays empty and the checks below
    // fail instead of crashing.
    for (int row = 0; table && row < table->rowCount(); ++row)
        shown.insert(table->item(row, 0)->text(), table->item(row, 1)->text());
    info->accept();

    QCOMPARE(title, b.lang.text(text_id::kSystemInfo));
    // Labels in words, in the operator's language.
    QCOMPARE(shown.value(b.lang.text(text_id::kFactQtVersion)), QString::fromLatin1(qVersion()));
    QCOMPARE(shown.value(b.lang.text(text_id::kFactDisplayPlatform)),
             QGuiApplication::platformName());
    QVERIFY(!shown.value(b.lang.text(text_id::kFactKernel)).isEmpty());
    QVERIFY(!shown.value(b.lang.text(text_id::kFactCores)).isEmpty());
    // A label holding "::" would be an identifier rather than words in the operator's language.
    for (const QString& label : shown.keys())
        QVERIFY2(!label.contains(QLatin1String("::")), qPrintable(label));
}

// The moc output is included because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(AboutBoxTest)
#include "about_box_test.moc"
