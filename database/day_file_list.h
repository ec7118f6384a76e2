#pragma once
// The database window's list of day files: what the folder holds, checked
// and sorted newest first, and the two ways of deleting from it. Files that
// fail the check are offered for deletion while the list is built.

#include "database/day_file.h"

#include <QString>
#include <set>
#include <vector>

class CLanguage;
class Prompter;

// String ids of the list's questions and messages.
namespace day_file_list_text {
constexpr unsigned kCaptionWarning = 1;
constexpr unsigned kCaptionError = 2;
constexpr unsigned kCaptionRemove = 3;
constexpr unsigned kCorruptRemove = 193;
constexpr unsigned kWrongVersionRemove = 194;
constexpr unsigned kDeleteOne = 195;
constexpr unsigned kCannotDelete = 196;
constexpr unsigned kDeleteAll = 197;
} // namespace day_file_list_text

struct DayFileEntry
{
    QString name;  // file name in the folder
    DayDate date;  // from the header
    DayTime first; // time of the first record, 00:00:00 without one
    int order = 0; // position in the folder listing

    QString dateText() const; // "DD.MM.YYYY"
    QString timeText() const; // "HH:MM:SS"
};

// The date order of the list: true when `a` was recorded on a later day
// than `b` (year, then month, then day decide).
bool laterDay(const DayDate& a, const DayDate& b);

// What a look into the folder found: the good files, sorted newest first,
// and the files that fail the check, in listing order. Reading the folder
// is the slow part (a header of every file); it asks nothing, so it may
// run on any thread.
struct DayFolderScan
{
    struct Refused
    {
        QString name;
        DayFileCheck check = DayFileCheck::Valid;
    };
    std::vector<DayFileEntry> entries;
    std::vector<Refused> refused;
};

class DayFileList
{
public:
    DayFileList(QString folder, Prompter& prompter, const CLanguage& language);

    // RefreshFileList: reads the folder anew. Files that cannot be opened
    // are skipped; too short, wrong magic or another version are offered for
    // deletion (No by default) and left out of the list.
    void refresh();
    // The two halves of refresh(): the look into the folder (any thread)
    // and taking its result, which asks about the refused files.
    static DayFolderScan scan(const QString& folder);
    void apply(const DayFolderScan& scan);

    const std::vector<DayFileEntry>& entries() const { return m_entries; }
    QString folder() const { return m_folder; }
    QString pathOf(int index) const;
    // Index of the entry recorded on `date`, -1 when none.
    int indexOfDate(const DayDate& date) const;
    // Dates that have a file, for the calendar.
    std::set<std::tuple<int, int, int>> datesWithFiles() const;

    // Delete of the selected entry: asks, deletes, reports a failure. True
    // when the entry was removed from the list.
    bool deleteEntry(int index);
    // Delete all: asks once, then deletes from the last entry to the first,
    // removing each deleted entry and reporting each failure. The number of
    // files deleted.
    int deleteAll();

private:
    bool removeFile(int index);
    // Deletes the day file `path` (listed as `name`); when it cannot go,
    // the operator is told why and false is returned.
    bool removeOrTell(const QString& path, const QString& name);

    QString m_folder;
    Prompter& m_prompter;
    const CLanguage& m_language;
    std::vector<DayFileEntry> m_entries;
};
