// Qt's own texts follow the operator's language where Debian's translations
// are installed, and nothing breaks where they are not.

#include "foundation/gui/qt_translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class QtTranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void missingTranslationsChangeNothing();
    void russianButtonsSpeakRussian();
};

void QtTranslationsTest::missingTranslationsChangeNothing()
{
    QTemporaryDir empty;
    QVERIFY(!qt_translations::install(Language::Russian, empty.path()));
    QVERIFY2(!qt_translations::install(Language::English, {}), "English needs none");
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
             QStringLiteral("Yes"));
}

void QtTranslationsTest::russianButtonsSpeakRussian()
{
    // Runs after the test above (Qt Test keeps the declared order).
    QVERIFY2(qt_translations::install(Language::Russian, {}),
             "qt6-translations-l10n is part of the set-up");
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No);
    QCOMPARE(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
             QStringLiteral("Да"));
    QCOMPARE(box.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')),
             QStringLiteral("Нет"));
}

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"
