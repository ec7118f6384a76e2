/*
 * Builds a small always-on-top tool window laid out in dialog units of the dialog font. It has two
 * wrapped labels, a combo listing the catalogue's firmware versions and an OK button. OnOK parses
 * the chosen text into m_nVersion and accepts. The key and close handlers refuse Enter, Esc and
 * the window manager's close, so OK remains the way to end it.
 */
#include "params/gui/firmware_window.h"

#include "foundation/language.h"
#include "params/gui/param_editor_window.h"
#include "params/param_catalogue.h"
#include "params/param_file.h"
#include "params/param_texts.h"
#include "widgets/dialog_units.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

CFirmwareDlg::CFirmwareDlg(const CLanguage& language, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CFirmwareDlg"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setFont(dialogFont());
    const DialogUnits du = DialogUnits::forFont(font());
    // The size is fixed and comes from dialog units, so it scales with the font rather than being
    // set in pixels.
    setFixedSize(du.x(175), du.y(102));
    setWindowTitle(language.text(param_text::kVersionCaption));
    auto label = [&](int id, unsigned textId, int x, int y, int w, int h) {
        auto* l = new QLabel(
            language.text(textId).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), this);
        l->setObjectName(controlName(id));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setGeometry(du.rect(x, y, w, h));
    };
    label(kOffline, param_text::kVersionOffline, 8, 6, 159, 31);
    label(kChoose, param_text::kVersionChoose, 8, 39, 159, 38);
    m_cbVersion = new QComboBox(this);
    m_cbVersion->setObjectName(controlName(kVersionCombo));
    m_cbVersion->setAccessibleName(language.text(param_text::kVersionCaption));
    // Screen readers on Linux take a list's chosen item for its name.
    m_cbVersion->setAccessibleDescription(m_cbVersion->accessibleName());
    // The combo's closed height; the template's 61 units are its list.
    m_cbVersion->setGeometry(du.rect(4, 80, 79, 14));
    for (int v = param_catalogue::kFirstFirmware; v <= param_catalogue::kLastFirmware; ++v)
        m_cbVersion->addItem(QString::asprintf("%d", v));
    // The last entry, the highest version in the range, is proposed.
    m_cbVersion->setCurrentIndex(m_cbVersion->count() - 1);
    auto* ok = new QPushButton(language.text(param_text::kVersionOk), this);
    ok->setObjectName(controlName(kOkButton));
    // Not an auto-default button, so Enter never presses OK implicitly.
    ok->setAutoDefault(false);
    ok->setGeometry(du.rect(108, 79, 50, 14));
    connect(ok, &QPushButton::clicked, this, &CFirmwareDlg::OnOK);
}

void CFirmwareDlg::OnOK()
{
    // A negative index only occurs with an empty combo. The dialog then rejects and m_nVersion
    // keeps 0.
    if (m_cbVersion->currentIndex() < 0) {
        reject();
        return;
    }
    m_nVersion = param_file::wtoi(m_cbVersion->currentText());
    accept();
}

void CFirmwareDlg::keyPressEvent(QKeyEvent* event)
{
    if (!swallowEnterAndEscape(event))
        QDialog::keyPressEvent(event);
}

void CFirmwareDlg::closeEvent(QCloseEvent* event)
{
    // No close box: only OK ends the dialog (a window manager's close is ignored).
    if (result() == 0 && isVisible())
        event->ignore();
}
