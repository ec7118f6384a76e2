#include "foundation/gui/wait_box.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

WaitBox::WaitBox(QWidget* owner, const QString& title, const QString& text,
                 const QString& cancelText)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("waitBox"));
    setWindowTitle(title);
    // The box is taken away by the job's end, not by the window manager.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (owner)
        setWindowModality(Qt::WindowModal);
    m_body = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(icon);
    row->addWidget(m_text, 1);
    m_body->addLayout(row);
    if (!cancelText.isEmpty()) {
        m_cancel = new QPushButton(cancelText, this);
        m_cancel->setObjectName(QStringLiteral("cancel"));
        m_cancel->setAutoDefault(false);
        connect(m_cancel, &QPushButton::clicked, this, &WaitBox::reject);
        // Kept at the bottom whatever a subclass adds to the body.
        m_body->addWidget(m_cancel, 0, Qt::AlignRight);
    }
    setAccessibleName(title.isEmpty() ? text : title);
}

WaitBox::~WaitBox()
{
    m_job.reset();
}

void WaitBox::setText(const QString& text)
{
    m_text->setText(text);
}

QString WaitBox::text() const
{
    return m_text->text();
}

void WaitBox::finish()
{
    m_finished = true;
    accept();
}

void WaitBox::reject()
{
    if (m_finished) {
        QDialog::reject();
        return;
    }
    if (!m_cancel || m_cancelRequested)
        return;
    m_cancelRequested = true;
    m_cancel->setEnabled(false);
    emit cancelClicked();
}

bool runBehindWaitBox(WaitBox* box, BackgroundJob::Work work,
                      std::function<void(bool cancelled)> done, WorkerThread::Options options)
{
    box->m_job = std::make_unique<BackgroundJob>(BackgroundJob::Options{std::move(options), {}});
    BackgroundJob* job = box->m_job.get();
    QObject::connect(box, &WaitBox::cancelClicked, box, [job] { job->requestStop(); });
    const bool started = job->start(std::move(work), [box, done = std::move(done)] {
        box->finish();
        // The box and its job go once this call has returned; `done` runs
        // from an event of its own, so whatever it shows or closes, the job
        // is not inside its own call any more. A window that went meanwhile
        // takes `done` with it.
        QObject* context = box->parentWidget() ? static_cast<QObject*>(box->parentWidget())
                                               : static_cast<QObject*>(qApp);
        const bool cancelled = box->cancelRequested();
        box->deleteLater();
        if (done)
            QTimer::singleShot(0, context, [done, cancelled] { done(cancelled); });
    });
    if (!started) {
        delete box;
        return false;
    }
    box->show();
    return true;
}
