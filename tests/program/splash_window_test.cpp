/*
 * Checks CInitialDlg, the splash dialog. The tests cover which SVG it picks for each language
 * index and its fixed 560x340 frameless, always-on-top window centred on the primary screen. They
 * also check that keys, close and reject leave it open, that it accepts itself once its timer runs
 * out, and that the grabbed Russian and English pictures differ only where the name is drawn. Each
 * case builds its own CLanguage, and a 1h timeout keeps the dialog from ending on its own during
 * the checks.
 */
#include "foundation/language.h"
#include "foundation/text_ids.h"
#include "program/gui/splash_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace std::chrono_literals;

class SplashWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void picksThePictureOfTheLanguage_data();
    void picksThePictureOfTheLanguage();
    void keysAndCloseDoNotEndIt();
    void endsWithOkWhenTheTimeIsUp();
    void picturesLookDifferentAndAreSaved();
};

// Only index 1 chooses English; 0, 2 and -1 all give the Russian picture.
void SplashWindowTest::picksThePictureOfTheLanguage_data()
{
    QTest::addColumn<int>("nLanguage");
    QTest::addColumn<QString>("picture");
    QTest::addRow("Russian") << 0 << "splash_ru.svg";
    QTest::addRow("English") << 1 << "splash_en.svg";
    QTest::addRow("index 2") << 2 << "splash_ru.svg";
    QTest::addRow("negative") << -1 << "splash_ru.svg";
}

void SplashWindowTest::picksThePictureOfTheLanguage()
{
    QFETCH(int, nLanguage);
    QFETCH(QString, picture);
    CLanguage language;
    language.setLanguage(nLanguage);
    // The picture follows languageOf(nLanguage) while the title text comes from language, and both
    // are set from the same index here.
    CInitialDlg splash(languageOf(nLanguage), language, 1h);
    QVERIFY(splash.pictureResource().endsWith(picture));
    QVERIFY(splash.hasPicture());
    QCOMPARE(splash.size(), QSize(560, 340));
    QCOMPARE(splash.windowTitle(), language.text(text_id::kSplashTitle));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(splash.geometry().center(), screen.center());
}

void SplashWindowTest::keysAndCloseDoNotEndIt()
{
    CLanguage language;
    CInitialDlg splash(Language::Russian, language, 1h);
    splash.open();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QTest::keyClick(&splash, Qt::Key_Escape);
    QTest::keyClick(&splash, Qt::Key_Return);
    QTest::keyClick(&splash, Qt::Key_Enter);
    splash.close();
    splash.reject();
    // After Escape, Return, Enter, close() and reject(), the dialog is still shown and its result
    // is still 0, as no accept has happened.
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.result(), 0);
}

void SplashWindowTest::endsWithOkWhenTheTimeIsUp()
{
    CLanguage language;
    // With a 20 ms timer the dialog should hide itself almost at once; QTRY polls for up to 30 s
    // before failing.
    CInitialDlg splash(Language::English, language, 20ms);
    splash.open();
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 30000);
    QCOMPARE(splash.result(), int(QDialog::Accepted));
}

void SplashWindowTest::picturesLookDifferentAndAreSaved()
{
    CLanguage ru;
    CLanguage en;
    en.setLanguage(Language::English);
    CInitialDlg ruSplash(Language::Russian, ru, 1h);
    CInitialDlg enSplash(Language::English, en, 1h);
    // grab renders the widget without showing it, so the two images can be compared pixel by
    // pixel.
    const QImage ruImage = ruSplash.grab().toImage();
    const QImage enImage = enSplash.grab().toImage();
    // Kept beside the test for a look by eye.
    ruImage.save(QCoreApplication::applicationDirPath() + "/splash_ru.png");
    enImage.save(QCoreApplication::applicationDirPath() + "/splash_en.png");

    QCOMPARE(ruImage.size(), QSize(560, 340));
    QVERIFY(ruImage != enImage);
    // The dark background is drawn, not the white of a missing picture.
    const QColor corner = ruImage.pixelColor(8, 40);
    QVERIFY2(corner.lightness() < 80, qPrintable(corner.name()));
    // The name differs, the artwork on the left does not.
    QCOMPARE(ruImage.copy(0, 40, 220, 200), enImage.copy(0, 40, 220, 200));
    QVERIFY(ruImage.copy(230, 60, 320, 80) != enImage.copy(230, 60, 320, 80));
}

QTEST_MAIN(SplashWindowTest)
#include "splash_window_test.moc"
