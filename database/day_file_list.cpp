/*
 * Keeps the list of day files in one folder for the database window. scan() opens each "*.db" file
 * with DayFileReader, keeps the readable ones with their header date and first record time, newest
 * date first, and sets aside those that fail the check. apply() then asks the operator about each
 * refused file, tries to delete those that still fail when reopened, and takes over the entries.
 * Deletions go through day_file::remove, so a file being recorded stays, and the operator is told
 * why.
 */
#include "database/day_file_list.h"

#include "database/database_text.h"
#include "foundation/file_error.h"
#include "foundation/language.h"
#include "foundation/prompter.h"

#include <QDir>
#include <algorithm>
#include <tuple>

QString DayFileEntry::dateText() const
{
    // Each field is zero-padded: day 5, month 3 and year 987 give "05.03.0987".
    return QString::asprintf("%.2d.%.2d.%.4d", date.day, date.month, date.year);
}

QString DayFileEntry::timeText() const
{
    return QString::asprintf("%.2d:%.2d:%.2d", first.hour, first.minute, first.second);
}

bool laterDay(const DayDate& a, const DayDate& b)
{
    // Compares year, then month, then day, so it is true when a is the later day; the sort below
    // uses it to put the newest day first.
    return std::tie(a.year, a.month, a.day) > std::tie(b.year, b.month, b.day);
}

DayFileList::DayFileList(QString folder, Prompter& prompter, const CLanguage& language)
    : m_folder(std::move(folder)), m_prompter(prompter), m_language(language)
{
}

QString DayFileList::pathOf(int index) const
{
    // An index outside the list gives an empty path.
    if (index < 0 || index >= int(m_entries.size()))
        return {};
    return QDir(m_folder).filePath(m_entries[size_t(index)].name);
}

void DayFileList::refresh()
{
    apply(scan(m_folder));
}

DayFolderScan DayFileList::scan(const QString& folder)
{
    DayFolderScan result;
    const QDir dir(folder);
    // Hidden files are listed too; Unsorted leaves the order to the file system, which `order`
    // then records for the accepted files.
    const QStringList names =
        dir.entryList({QStringLiteral("*.db")}, QDir::Files | QDir::Hidden, QDir::Unsorted);
    int order = 0;
    for (const QString& name : names) {
        DayFileReader reader;
        switch (reader.open(dir.filePath(name))) {
        case DayFileReader::Status::Ok:
            break;
        case DayFileReader::Status::TooShort:
            result.refused.push_back({name, DayFileCheck::TooShort});
            continue;
        case DayFileReader::Status::BadMagic:
            result.refused.push_back({name, DayFileCheck::BadMagic});
            continue;
        case DayFileReader::Status::WrongVersion:
            result.refused.push_back({name, DayFileCheck::WrongVersion});
            continue;
        // A file that cannot be opened or read is neither listed nor offered for deletion.
        case DayFileReader::Status::OpenFailed:
        case DayFileReader::Status::ReadFailed:
            continue;
        }
        DayFileEntry entry;
        entry.name = name;
        entry.date = reader.header().date;
        // 00:00:00 when the file holds no records.
        entry.first = reader.firstRecordTime();
        entry.order = order++;
        result.entries.push_back(entry);
    }
    // Each item went in at the top of the list, so equal dates keep the
    // reverse of the listing order.
    std::reverse(result.entries.begin(), result.entries.end());
    // Listed files x then y with the same date become y, x after the reverse, and the stable sort
    // keeps them in that order.
    std::stable_sort(
        result.entries.begin(), result.entries.end(),
        [](const DayFileEntry& a, const DayFileEntry& b) { return laterDay(a.date, b.date); });
    return result;
}

void DayFileList::apply(const DayFolderScan& scan)
{
    using namespace day_file_list_text;
    const QDir dir(m_folder);
    for (const DayFolderScan::Refused& bad : scan.refused) {
        PromptRequest r;
        r.caption = m_language.text(kCaptionError);
        r.text =
            fillIn(m_language.text(bad.check == DayFileCheck::WrongVersion ? kWrongVersionRemove
                                                                           : kCorruptRemove),
                   {bad.name});
        r.icon = PromptIcon::Error;
        r.buttons = PromptButtons::YesNo;
        r.defaultButton = 1;
        // Any answer but Yes keeps the file.
        if (m_prompter.ask(r) != PromptAnswer::Yes)
            continue;
        // The folder was read a moment ago, maybe on another thread: a file
        // that has become a good day file meanwhile is not deleted.
        const QString path = dir.filePath(bad.name);
        DayFileReader reader;
        // The reader is closed before the removal, so this program holds no descriptor on the file
        // it deletes.
        if (reader.open(path) != DayFileReader::Status::Ok) {
            reader.close();
            // A file another program holds stays, and the operator is told.
            removeOrTell(path, bad.name);
        }
    }
    // Refused files never enter the list, whether or not they were deleted.
    m_entries = scan.entries;
}

int DayFileList::indexOfDate(const DayDate& date) const
{
    // Only the first entry with that date is found; since the list is newest first, equal dates
    // are in reverse listing order.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].date == date)
            return int(i);
    return -1;
}

std::set<std::tuple<int, int, int>> DayFileList::datesWithFiles() const
{
    // Tuples of (year, month, day), so several files with the same date give a single element.
    std::set<std::tuple<int, int, int>> dates;
    for (const DayFileEntry& e : m_entries)
        dates.insert({e.date.year, e.date.month, e.date.day});
    return dates;
}

bool DayFileList::removeOrTell(const QString& path, const QString& name)
{
    day_file::RemoveFailure failure = day_file::RemoveFailure::None;
    int error = 0;
    // On success no prompt is shown.
    if (day_file::remove(path, &failure, &error))
        return true;
    PromptRequest r;
    r.caption = m_language.text(day_file_list_text::kCaptionRemove);
    const QString message = fillIn(m_language.text(day_file_list_text::kCannotDelete), {name});
    // The maker's message, then why: the operator can act on either reason.
    r.text = failure == day_file::RemoveFailure::BeingRecorded
                 ? m_language.text(file_error_text::kMessageWithReason)
                       .arg(message, m_language.text(file_error_text::kBeingRecorded))
                 : file_error::withReason(message, error, m_language);
    r.icon = PromptIcon::Warning;
    m_prompter.ask(r);
    return false;
}

bool DayFileList::removeFile(int index)
{
    // The entry leaves the list only after its file was deleted; on failure the list is unchanged.
    if (!removeOrTell(pathOf(index), m_entries[size_t(index)].name))
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool DayFileList::deleteEntry(int index)
{
    if (index < 0 || index >= int(m_entries.size()))
        return false;
    const DayFileEntry& e = m_entries[size_t(index)];
    PromptRequest r;
    r.caption = m_language.text(day_file_list_text::kCaptionRemove);
    r.text = fillIn(m_language.text(day_file_list_text::kDeleteOne), {e.name, e.dateText()});
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1;
    if (m_prompter.ask(r) != PromptAnswer::Yes)
        return false;
    return removeFile(index);
}

int DayFileList::deleteAll()
{
    if (m_entries.empty())
        return 0;
    PromptRequest r;
    r.caption = m_language.text(day_file_list_text::kCaptionWarning);
    r.text = m_language.text(day_file_list_text::kDeleteAll);
    r.icon = PromptIcon::Warning;
    r.buttons = PromptButtons::YesNo;
    r.defaultButton = 1;
    if (m_prompter.ask(r) != PromptAnswer::Yes)
        return 0;
    int deleted = 0;
    // Going from the end means erasing entry i leaves the indices below it unchanged; entries
    // whose file could not be deleted stay and are not counted.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i)
        deleted += removeFile(i) ? 1 : 0;
    return deleted;
}
