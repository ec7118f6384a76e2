#pragma once
// CFirmwareDlg: before an offline editor opens, the engineer names the
// firmware version (1..10, "10" proposed). No close box; Enter and Esc do
// nothing; the OK button is the only way out. It stays above the main window
// and is modal to nothing: the main window goes on answering meanwhile.

#include <QDialog>

class CLanguage;
class QComboBox;

class CFirmwareDlg final : public QDialog
{
    Q_OBJECT
public:
    enum Control : int { kVersionCombo = 1161, kOkButton = 1160, kOffline = 1162, kChoose = 1159 };

    explicit CFirmwareDlg(const CLanguage& language, QWidget* parent = nullptr);

    // The chosen version, valid after the dialog ended with OK.
    int m_nVersion = 0;
    QComboBox* combo() const { return m_cbVersion; }
    void OnOK();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QComboBox* m_cbVersion;
};
