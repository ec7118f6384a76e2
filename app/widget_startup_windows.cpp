/*
 * Runs the splash and the main window modally; each call blocks until its window closes.
 */
#include "app/widget_startup_windows.h"

#include "app/splash_window.h"
#include "monitor/main_window.h"

bool WidgetStartupWindows::runSplash(const CCPL_HL20App& app)
{
    CInitialDlg splash(app.m_Settings.nLanguage, app.m_Language, m_splashTime);
    // Only an accepted splash returns true.
    return splash.exec() == QDialog::Accepted;
}

void WidgetStartupWindows::runMainWindow(CCPL_HL20App& app)
{
    CCPL_HL20Dlg window(app);
    window.exec();
}
