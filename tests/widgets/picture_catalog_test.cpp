// The picture catalogue: every picture the widgets draw, at both densities.
// Timers are switched off and driven by hand; what counts is what the
// widget paints (grab()) and how it answers its owner.

#include "widget_shots.h"
#include "widgets/picture_catalog.h"

#include <QTest>

using namespace widget_shots;

class PictureCatalogTest : public QObject
{
    Q_OBJECT
private slots:
    void allPicturesExist();
};

void PictureCatalogTest::allPicturesExist()
{
    const int ids[] = {128, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 144, 145, 146,
                       147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160,
                       161, 162, 163, 164, 165, 184, 191, 192, 193, 194, 195, 196};
    for (int id : ids) {
        QVERIFY2(pictures::hasIcon(id), qPrintable(QString::number(id)));
        const QSize size = pictures::designSize(id);
        const QImage img = pictures::icon(id, size, 1.0).toImage();
        QCOMPARE(img.size(), size);
        QVERIFY2(inkBox(img, qRgba(0, 0, 0, 0)).isValid(), qPrintable(QString::number(id)));
        // Twice the pixels on a high-density screen, the same logical size.
        const QPixmap sharp = pictures::icon(id, size, 2.0);
        QCOMPARE(sharp.size(), size * 2);
        QCOMPARE(sharp.deviceIndependentSize().toSize(), size);
    }
    QVERIFY(!pictures::hasIcon(999));
    QVERIFY(pictures::icon(999, {16, 16}).isNull());
    QCOMPARE(pictures::bitmap(pictures::kListBackground).size(), QSize(64, 64));
    QVERIFY(!pictures::windowIcon().isNull());
    // Each language has its own lamp and button pictures.
    QVERIFY(pictures::lampPictures(pictures::Lamp::Fault, Language::Russian).on !=
            pictures::lampPictures(pictures::Lamp::Fault, Language::English).on);
    QCOMPARE(pictures::lampPictures(pictures::Lamp::Locked, Language::English).on, 195);
    QCOMPARE(pictures::buttonPictures(pictures::Button::Auto, Language::Russian).disabled, 141);
}

QTEST_MAIN(PictureCatalogTest)
#include "picture_catalog_test.moc"
