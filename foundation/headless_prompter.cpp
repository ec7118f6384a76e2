/*
 * Writes a question to a stream instead of showing it, then returns the request's default answer.
 */
#include "foundation/headless_prompter.h"

PromptAnswer HeadlessPrompter::ask(const PromptRequest& request)
{
    QString text = request.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!request.caption.isEmpty())
        text.prepend(request.caption + u'\n');
    const QByteArray out = text.toLocal8Bit();
    std::fwrite(out.constData(), 1, size_t(out.size()), m_out);
    // The flush makes the line appear at once.
    if (!out.endsWith('\n'))
        std::fputc('\n', m_out);
    std::fflush(m_out);
    return defaultAnswer(request);
}
