/*
 * Tests for the operator texts that explain file errors. reasonText maps selected errno values to
 * fixed wording in Russian (language 0) and English (language 1), and any other nonzero code to
 * the system's number and strerror text; 0 gives nothing. fileMessage wraps a text id around a
 * file name and a reason, and withReason appends a reason to a given sentence. The file-message
 * ids are checked to be present and never to advise deleting.
 */
#include "foundation/file_error.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A CLanguage switched to the given index; in these tests 0 gives Russian and 1 gives English.
CLanguage languageIn(int language)
{
    CLanguage l;
    l.setLanguage(language);
    return l;
}

} // namespace

TEST(FileError, TheReasonsAnOperatorCanActOnAreOwnWordsInBothLanguages)
{
    struct Row
    {
        int error;
        const char16_t* russian;
        const char16_t* english;
    };
    const Row rows[] = {
        {ENOSPC, u"на диске нет свободного места", u"no space left on the disk"},
        {EACCES, u"нет прав доступа", u"no permission"},
        {EPERM, u"нет прав доступа", u"no permission"},
        {EROFS, u"диск доступен только для чтения", u"the disk is read-only"},
        {EFBIG, u"файл достиг предельного размера, разрешённого системой",
         u"the file has reached the largest size the system allows"},
        {EDQUOT, u"исчерпана дисковая квота", u"the disk quota is used up"},
        {EIO, u"ошибка ввода-вывода диска", u"input/output error on the disk"},
        {ENOENT, u"файл или папка не найдены", u"the file or folder does not exist"},
        {EWOULDBLOCK, u"файл занят другой программой", u"the file is in use by another program"},
    };
    for (const Row& row : rows) {
        // Each trace is labelled with the system's own text for the code.
        SCOPED_TRACE(std::strerror(row.error));
        EXPECT_EQ(file_error::reasonText(row.error, languageIn(0)),
                  QString::fromUtf16(row.russian));
        EXPECT_EQ(file_error::reasonText(row.error, languageIn(1)),
                  QString::fromUtf16(row.english));
    }
}

TEST(FileError, AnyOtherReasonIsTheSystemsNumberAndText)
{
    // strerror returns locale-encoded bytes, hence fromLocal8Bit.
    const QString system = QString::fromLocal8Bit(std::strerror(EMLINK));
    EXPECT_EQ(file_error::reasonText(EMLINK, languageIn(1)),
              QString("system error %1: %2").arg(EMLINK).arg(system));
    EXPECT_EQ(file_error::reasonText(EMLINK, languageIn(0)),
              QString("системная ошибка %1: %2").arg(EMLINK).arg(system));
    // Code 0 means no error, so there is no reason text.
    EXPECT_TRUE(file_error::reasonText(0, languageIn(1)).isEmpty());
}

TEST(FileError, MessagesNameTheFileAndTheReasonAndNeverAdviseDeleting)
{
    // A file name that looks like a placeholder stays as it is.
    const QString file = QStringLiteral("/data/%2 %1.db");
    for (int language : {0, 1}) {
        const CLanguage l = languageIn(language);
        // The file name holds %1 and %2, so building the message must not substitute into it; the
        // contains checks prove it survives literally.
        const QString written =
            file_error::fileMessage(file_error_text::kDayFileNotWritten, file, ENOSPC, l);
        EXPECT_TRUE(written.contains(file)) << written.toStdString();
        EXPECT_TRUE(written.contains(file_error::reasonText(ENOSPC, l))) << written.toStdString();
        // Code 0 puts the unknown-reason text where the reason goes.
        EXPECT_TRUE(file_error::fileMessage(file_error_text::kFileNotSaved, file, 0, l)
                        .contains(l.text(file_error_text::kUnknownReason)));
        // With code 0 the text is unchanged; with a code, the reason and a full stop are appended.
        EXPECT_EQ(file_error::withReason(QStringLiteral("Saved?"), 0, l), QStringLiteral("Saved?"));
        EXPECT_TRUE(file_error::withReason(QStringLiteral("Saved?"), EROFS, l)
                        .endsWith(file_error::reasonText(EROFS, l) + u'.'));
    }
    // Twenty file-message ids from kFilesFirst: each English text must be non-empty, and neither
    // language may contain the delete wording checked.
    for (unsigned id = string_table::kFilesFirst; id < string_table::kFilesFirst + 20; ++id) {
        const QString english = languageIn(1).text(id);
        EXPECT_FALSE(english.isEmpty()) << id;
        EXPECT_FALSE(english.contains(QStringLiteral("delete"), Qt::CaseInsensitive)) << id;
        EXPECT_FALSE(languageIn(0).text(id).contains(QStringLiteral("удалит"), Qt::CaseInsensitive))
            << id;
    }
}
