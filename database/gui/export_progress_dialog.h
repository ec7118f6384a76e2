#pragma once
// The progress of a day's export: the wait box with "n of m records
// written", a bar and Cancel. Cancel (or Esc, or closing the window) asks the
// export to stop; the box closes when the worker reports that it has ended.

#include "foundation/gui/wait_box.h"

class CLanguage;
class QProgressBar;

class ExportProgressDialog final : public WaitBox
{
    Q_OBJECT
public:
    ExportProgressDialog(const CLanguage& language, QWidget* parent = nullptr);

    // GUI thread only.
    void setProgress(quint64 done, quint64 total);

private:
    const CLanguage& m_language;
    QProgressBar* m_bar;
};
