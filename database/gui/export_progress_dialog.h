#pragma once
// The progress of a day's export: "n of m records written", a bar and
// Cancel. Cancel (or Esc, or closing the window) asks the export to stop;
// the dialog closes when the worker reports that it has ended.

#include <QDialog>

class CLanguage;
class QLabel;
class QProgressBar;
class QPushButton;

class ExportProgressDialog : public QDialog
{
    Q_OBJECT
public:
    ExportProgressDialog(const CLanguage& language, QWidget* parent = nullptr);

    // GUI thread only.
    void setProgress(quint64 done, quint64 total);
    void finish(); // the worker has ended: closes the dialog
    bool cancelRequested() const { return m_cancelRequested; }

signals:
    void cancelClicked();

protected:
    void reject() override;

private:
    const CLanguage& m_language;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    bool m_cancelRequested = false;
    bool m_finished = false;
};
