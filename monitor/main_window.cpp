#include "monitor/main_window.h"

#include "app/application.h"

#include <QPalette>

namespace {

constexpr unsigned kTitleId = 6;
// The program's own version, shown in the title.
constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 1;

// Windows colour values are 0x00BBGGRR.
QColor fromColorRef(uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

CCPL_HL20Dlg::CCPL_HL20Dlg(CCPL_HL20App& app, QWidget* parent) : QDialog(parent), m_app(app)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QString::asprintf(m_app.m_Language.text(kTitleId).toUtf8().constData(),
                                     kVersionMajor, kVersionMinor));
    // Style 1 paints the windows in the operator's colours, style 0 keeps
    // the system's.
    if (m_app.m_Settings.nStyle == 1) {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, fromColorRef(m_app.m_Settings.crBackground));
        setPalette(pal);
        setAutoFillBackground(true);
    }
    resize(560, 620);
}
