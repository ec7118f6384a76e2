#pragma once
// The system's reason for a failed file operation, in the operator's
// language. Writers keep the errno of the call that failed; the message that
// reports the failure appends reasonText(errno) so the operator sees what
// went wrong (a full disk, a read-only stick, missing permission) rather
// than a bare "could not be written".

#include "foundation/language.h"

#include <QString>

namespace file_error_text {
// Reasons.
constexpr unsigned kNoSpace = string_table::kFilesFirst + 0;
constexpr unsigned kNoPermission = string_table::kFilesFirst + 1;
constexpr unsigned kReadOnly = string_table::kFilesFirst + 2;
constexpr unsigned kTooLarge = string_table::kFilesFirst + 3;
constexpr unsigned kQuotaExceeded = string_table::kFilesFirst + 4;
constexpr unsigned kDeviceError = string_table::kFilesFirst + 5;
constexpr unsigned kNotFound = string_table::kFilesFirst + 6;
constexpr unsigned kBusy = string_table::kFilesFirst + 7;
constexpr unsigned kSystemError = string_table::kFilesFirst + 8; // %1 number, %2 system text
constexpr unsigned kUnknownReason = string_table::kFilesFirst + 9;
// The recorder's messages: %1 the file, %2 the reason.
constexpr unsigned kDayFileNotOpened = string_table::kFilesFirst + 10;
constexpr unsigned kDayFileNotCreated = string_table::kFilesFirst + 11;
constexpr unsigned kDayFileNotWritten = string_table::kFilesFirst + 12;
// Today's file holds readable records that cannot be continued: the
// question (%1 file, %2 the name it would get), the message after the move
// (%1 old, %2 new name) and the failed move (%1 file, %2 reason).
constexpr unsigned kDayFileOtherLayout = string_table::kFilesFirst + 13;
constexpr unsigned kDayFileMovedAside = string_table::kFilesFirst + 14;
constexpr unsigned kDayFileNotMoved = string_table::kFilesFirst + 15;
// Without anybody to ask: %1 the file.
constexpr unsigned kDayFileKeptUnattended = string_table::kFilesFirst + 16;
// Any other file: %1 the file, %2 the reason.
constexpr unsigned kFileNotSaved = string_table::kFilesFirst + 17;
constexpr unsigned kFileNotRead = string_table::kFilesFirst + 18;
// A fixed message followed by the reason: %1 message, %2 reason.
constexpr unsigned kMessageWithReason = string_table::kFilesFirst + 19;
// Reasons why a file somebody else put in our place is not read.
constexpr unsigned kIsFolder = string_table::kFilesFirst + 20;        // EISDIR
constexpr unsigned kNotOrdinaryFile = string_table::kFilesFirst + 21; // EINVAL
constexpr unsigned kBadEncoding = string_table::kFilesFirst + 22;     // EILSEQ
// A file refused for its size before it is read (EFBIG means "too large to
// write" everywhere else).
constexpr unsigned kTooLargeToRead = string_table::kFilesFirst + 23;
// Today's file was replaced while it was recorded: %1 the file, %2 the name
// the other file was given.
constexpr unsigned kDayFileReplaced = string_table::kFilesFirst + 24;
// The reason a day file cannot be deleted while the recorder writes it.
constexpr unsigned kBeingRecorded = string_table::kFilesFirst + 25;
} // namespace file_error_text

namespace file_error {

// The reason for `error` (an errno value) in the operator's language: our
// own words for the reasons an operator can act on, "system error N: text"
// for the rest; empty for 0 (no reason known).
QString reasonText(int error, const CLanguage& language);

// `message` (a fixed text of its own) followed by the reason, as one text;
// `message` alone when no reason is known.
QString withReason(const QString& message, int error, const CLanguage& language);

// `textId` with %1 the file and %2 the reason ("reason unknown" for 0).
QString fileMessage(unsigned textId, const QString& file, int error, const CLanguage& language);

} // namespace file_error
