#pragma once
// The main window of the panel. Start-up runs it modally; when it closes,
// the program ends.

#include <QDialog>

class CCPL_HL20App;

class CCPL_HL20Dlg : public QDialog
{
public:
    explicit CCPL_HL20Dlg(CCPL_HL20App& app, QWidget* parent = nullptr);

private:
    CCPL_HL20App& m_app;
};
