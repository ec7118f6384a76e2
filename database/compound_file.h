#pragma once
// The compound document container of Office 97-2003 files: one stream (for a
// workbook the "Workbook" stream) in a file of 512-byte sectors, chained by a
// sector allocation table (FAT), with a directory naming the stream.
//
// Layout written here (version 3, 512-byte sectors, no mini stream):
//   header (512 bytes) | stream sectors | directory sector | FAT sectors |
//   DIFAT sectors (only when more than 109 FAT sectors are needed)
// A stream shorter than the mini-stream cut-off (4096 bytes) would have to
// live in the mini stream; instead it is padded with zeros to 4096 bytes,
// which readers of a workbook never look at (they stop at the EOF record).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace compound_file {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kMiniStreamCutoff = 4096;

// Writes `stream` under `streamName` (ASCII, at most 31 characters) as the
// only stream of a new compound file at `path`. False with `error` (and
// `errorCode`, the errno of the failing call, when given) set when the file
// could not be written completely.
bool write(const std::string& path, std::string_view streamName, std::vector<uint8_t> stream,
           std::string* error, int* errorCode = nullptr);

} // namespace compound_file
