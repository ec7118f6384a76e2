#include "service/station_log.h"

PromptAnswer StationLog::ask(const PromptRequest& request)
{
    write(request.text);
    // A question nobody reads is answered No: nothing is risked, and a
    // "try again?" is not repeated for ever.
    if (request.buttons == PromptButtons::YesNo || request.buttons == PromptButtons::YesNoCancel)
        return PromptAnswer::No;
    return defaultAnswer(request);
}

void StationLog::write(const QString& text)
{
    // One line: a journal entry per message.
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line = line.trimmed();
    std::lock_guard lock(m_mutex);
    if (m_capturing && std::this_thread::get_id() == m_capturer) {
        if (!m_captured.isEmpty())
            m_captured += u' ';
        m_captured += line;
        return;
    }
    if (line == m_last)
        return;
    m_last = line;
    const QByteArray out = line.toLocal8Bit();
    std::fprintf(m_out, "%s\n", out.constData());
    std::fflush(m_out);
}

void StationLog::beginCapture()
{
    std::lock_guard lock(m_mutex);
    m_capturing = true;
    m_capturer = std::this_thread::get_id();
    m_captured.clear();
}

QString StationLog::endCapture()
{
    std::lock_guard lock(m_mutex);
    m_capturing = false;
    return std::exchange(m_captured, QString());
}
