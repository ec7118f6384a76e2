#pragma once
// The report viewer: a resizable window showing one local HTML file in a
// QTextBrowser that fills it, titled "View alarm history [ path ]".

#include <QDialog>

class CLanguage;
class QTextBrowser;

class CHtmlDialog : public QDialog
{
    Q_OBJECT
public:
    CHtmlDialog(QWidget* owner, const QString& path, const CLanguage& language);

    QTextBrowser* browser() const { return m_view; }

private:
    QTextBrowser* m_view;
};
