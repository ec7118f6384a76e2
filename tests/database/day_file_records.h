#pragma once
// Every whole record of a day file as a reader decodes it; none when the
// file cannot be opened or fails its check.

#include "database/day_file.h"

#include <vector>

inline std::vector<_tagSTRUCT_DATA> recordsOf(const QString& path)
{
    DayFileReader reader;
    std::vector<_tagSTRUCT_DATA> records;
    if (reader.open(path) == DayFileReader::Status::Ok)
        reader.readAll(records);
    return records;
}
