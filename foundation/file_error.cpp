/*
 * Turns an errno into a reason in the operator's language and builds the messages that carry it.
 * ownReason maps the errors an operator can act on to string-table ids. reasonText falls back to
 * the system's text with the number. withReason and fileMessage place that reason into a message.
 */
#include "foundation/file_error.h"

#include <cerrno>
#include <cstring>

namespace file_error {

namespace {

// Returns 0 for an error that has no words of our own, which reasonText takes as the sign to ask
// the system instead.
unsigned ownReason(int error)
{
    using namespace file_error_text;
    switch (error) {
    case ENOSPC:
        return kNoSpace;
    case EACCES:
    case EPERM:
        return kNoPermission;
    case EROFS:
        return kReadOnly;
    case EFBIG:
        return kTooLarge;
    case EDQUOT:
        return kQuotaExceeded;
    case EIO:
        return kDeviceError;
    case ENOENT:
    case ENOTDIR:
        return kNotFound;
    case EISDIR:
        return kIsFolder;
    // What outside_file::open() gives for a pipe, a socket or a device.
    case EINVAL:
        return kNotOrdinaryFile;
    case EILSEQ:
        return kBadEncoding;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return kBusy;
    default:
        return 0;
    }
}

} // namespace

QString reasonText(int error, const CLanguage& language)
{
    if (error == 0)
        return {};
    if (const unsigned id = ownReason(error))
        return language.text(id);
    // strerror_r in its GNU form may return a static text instead of
    // filling the buffer.
    char buffer[256] = {};
    const char* system = strerror_r(error, buffer, sizeof buffer);
    return language.text(file_error_text::kSystemError)
        .arg(QString::number(error), QString::fromLocal8Bit(system));
}

QString withReason(const QString& message, int error, const CLanguage& language)
{
    if (error == 0)
        return message;
    return language.text(file_error_text::kMessageWithReason)
        .arg(message, reasonText(error, language));
}

QString fileMessage(unsigned textId, const QString& file, int error, const CLanguage& language)
{
    // Unlike withReason, a zero error still gives a reason, the unknown-reason text, so %2 is
    // never left empty.
    const QString reason =
        error == 0 ? language.text(file_error_text::kUnknownReason) : reasonText(error, language);
    return language.text(textId).arg(file, reason);
}

} // namespace file_error
