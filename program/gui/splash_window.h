#pragma once
// The splash window shown at start: a borderless picture of the product,
// centred on the primary screen above other windows. Enter and Escape do
// not end it; it closes itself with OK once its time has run out.

#include "foundation/language.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

class CLanguage;
class QSvgRenderer;

class CInitialDlg : public QDialog
{
public:
    static constexpr std::chrono::milliseconds kShowTime{4000};

    // `picture` picks the picture (the settings' language); the title comes
    // from `language`.
    CInitialDlg(Language picture, const CLanguage& language,
                std::chrono::milliseconds showTime = kShowTime, QWidget* parent = nullptr);
    ~CInitialDlg() override;

    // The resource the picture is drawn from.
    const QString& pictureResource() const { return m_picture; }
    bool hasPicture() const;

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void timeUp();

    QString m_picture;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QTimer m_timer;
    bool m_timeUp = false;
};
