/*
 * Writes a single stream into a new compound file. plan() sizes the stream, directory, FAT and
 * DIFAT sectors, and write() builds the header and tables in memory. The parts are written in the
 * order header, stream, directory, FAT, DIFAT, which is also the sector numbering every table
 * entry uses (sector 0 is the first after the header).
 */
#include "database/compound_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace compound_file {
namespace {

constexpr uint32_t kFreeSect = 0xFFFFFFFFu;
constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;
constexpr uint32_t kFatSect = 0xFFFFFFFDu;
constexpr uint32_t kDifSect = 0xFFFFFFFCu;
// Marks an absent sibling or child in a directory entry; it has the same value as kFreeSect but is
// used only there.
constexpr uint32_t kNoStream = 0xFFFFFFFFu;
constexpr uint32_t kIdsPerSector = kSectorSize / 4;        // 128 FAT entries
constexpr uint32_t kHeaderDifatEntries = 109;              // FAT sectors named in the header
constexpr uint32_t kIdsPerDifatSector = kIdsPerSector - 1; // the last one chains

void put16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// Rounds up, e.g. 4097 bytes over 512 gives 9 sectors; the result fits in 32 bits because write()
// refuses streams above 0x7FFFFFFF bytes.
uint32_t ceilDiv(uint64_t a, uint64_t b)
{
    return uint32_t((a + b - 1) / b);
}

struct Layout
{
    uint32_t streamSectors = 0;
    uint32_t dirSector = 0;
    uint32_t fatSectors = 0;
    uint32_t difatSectors = 0;
    uint32_t firstFat = 0;
    uint32_t firstDifat = 0;
    uint32_t total = 0;
};

Layout plan(uint64_t streamSize)
{
    Layout l;
    l.streamSectors = ceilDiv(streamSize, kSectorSize);
    l.dirSector = l.streamSectors;
    // The FAT must also describe its own sectors and the DIFAT's, so grow
    // both until they cover everything.
    for (;;) {
        // For a 4096-byte stream (8 sectors) the first pass counts 9 sectors and needs 1 FAT
        // sector, and the second counts 10 and still needs 1, so the loop stops with the directory
        // in sector 8 and the FAT in sector 9; the counts only grow, so it settles.
        const uint32_t total = l.streamSectors + 1 + l.fatSectors + l.difatSectors;
        const uint32_t fat = ceilDiv(total, kIdsPerSector);
        // Past the 109 FAT sectors the header names, each DIFAT sector names 127 more.
        const uint32_t difat =
            fat > kHeaderDifatEntries ? ceilDiv(fat - kHeaderDifatEntries, kIdsPerDifatSector) : 0;
        if (fat == l.fatSectors && difat == l.difatSectors)
            break;
        l.fatSectors = fat;
        l.difatSectors = difat;
    }
    l.firstFat = l.dirSector + 1;
    l.firstDifat = l.firstFat + l.fatSectors;
    l.total = l.firstDifat + l.difatSectors;
    return l;
}

// Characters are widened byte by byte to UTF-16 and cut at 31 so the terminator fits in 64 bytes;
// the length counts the terminator, and is 0 for an empty name.
void directoryEntry(uint8_t* e, std::string_view name, uint8_t type, uint32_t child, uint32_t start,
                    uint32_t size)
{
    std::memset(e, 0, 128);
    const size_t n = std::min<size_t>(name.size(), 31);
    for (size_t i = 0; i < n; ++i)
        put16(e + 2 * i, uint8_t(name[i]));
    put16(e + 64, uint16_t(n ? 2 * (n + 1) : 0));
    e[66] = type;
    e[67] = 1; // black: a one-entry tree is trivially balanced
    put32(e + 68, kNoStream);
    put32(e + 72, kNoStream);
    put32(e + 76, child);
    put32(e + 116, start);
    put32(e + 120, size);
}

} // namespace

bool write(const std::string& path, std::string_view streamName, std::vector<uint8_t> stream,
           std::string* error, int* errorCode)
{
    // Padding keeps the stream in regular sectors, so no mini FAT is needed (header offset 60 says
    // none).
    if (stream.size() < kMiniStreamCutoff)
        stream.resize(kMiniStreamCutoff, 0);
    if (stream.size() > 0x7FFFFFFFu) {
        if (error)
            *error = "the workbook is too large for the format";
        return false;
    }
    const Layout l = plan(stream.size());

    std::vector<uint8_t> header(kSectorSize, 0);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(header.data(), signature, 8);
    put16(&header[24], 0x003E); // minor version
    put16(&header[26], 0x0003); // major version 3: 512-byte sectors
    put16(&header[28], 0xFFFE); // little-endian
    put16(&header[30], 9);      // 2^9 = 512-byte sectors
    put16(&header[32], 6);      // 2^6 = 64-byte mini sectors
    put32(&header[44], l.fatSectors);
    put32(&header[48], l.dirSector);
    put32(&header[56], kMiniStreamCutoff);
    put32(&header[60], kEndOfChain); // no mini FAT
    put32(&header[68], l.difatSectors ? l.firstDifat : kEndOfChain);
    put32(&header[72], l.difatSectors);
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        put32(&header[76 + 4 * i], i < l.fatSectors ? l.firstFat + i : kFreeSect);

    std::vector<uint8_t> dir(kSectorSize, 0);
    // The root's child is entry 1, the stream; entries 2 and 3 are left empty to fill the sector.
    directoryEntry(&dir[0], "Root Entry", 5, 1, kEndOfChain, 0);
    // The size is taken before the stream is rounded up to whole sectors further down.
    directoryEntry(&dir[128], streamName, 2, kNoStream, 0, uint32_t(stream.size()));
    for (int i = 2; i < 4; ++i)
        directoryEntry(&dir[128 * i], {}, 0, kNoStream, 0, 0);

    // 0xFF bytes mark every entry free; plan() made the FAT cover at least the total sector count.
    std::vector<uint8_t> fat(size_t(l.fatSectors) * kSectorSize, 0xFF);
    auto setFat = [&](uint32_t sector, uint32_t next) { put32(&fat[4 * size_t(sector)], next); };
    for (uint32_t s = 0; s < l.streamSectors; ++s)
        setFat(s, s + 1 == l.streamSectors ? kEndOfChain : s + 1);
    setFat(l.dirSector, kEndOfChain);
    for (uint32_t s = 0; s < l.fatSectors; ++s)
        setFat(l.firstFat + s, kFatSect);
    for (uint32_t s = 0; s < l.difatSectors; ++s)
        setFat(l.firstDifat + s, kDifSect);

    std::vector<uint8_t> difat(size_t(l.difatSectors) * kSectorSize, 0xFF);
    // Slot i of DIFAT sector d names FAT sector 109 + 127*d + i; slots past the last FAT sector
    // stay free, and the final slot links onward or ends the chain.
    for (uint32_t d = 0; d < l.difatSectors; ++d) {
        uint8_t* sector = &difat[size_t(d) * kSectorSize];
        for (uint32_t i = 0; i < kIdsPerDifatSector; ++i) {
            const uint32_t fatIndex = kHeaderDifatEntries + d * kIdsPerDifatSector + i;
            if (fatIndex < l.fatSectors)
                put32(sector + 4 * i, l.firstFat + fatIndex);
        }
        put32(sector + 4 * kIdsPerDifatSector,
              d + 1 < l.difatSectors ? l.firstDifat + d + 1 : kEndOfChain);
    }

    // The stream must fill whole sectors so the directory lands at its planned sector.
    stream.resize(size_t(l.streamSectors) * kSectorSize, 0);

    // Each failing call's errno is taken at once, before another call can
    // change it.
    int failure = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        failure = errno != 0 ? errno : EIO;
    } else {
        for (const std::vector<uint8_t>* part : {&header, &stream, &dir, &fat, &difat}) {
            if (!part->empty() && std::fwrite(part->data(), 1, part->size(), f) != part->size()) {
                failure = errno != 0 ? errno : EIO;
                break;
            }
        }
        // fclose runs even after a failed write so the handle is released, but its error counts
        // only when nothing failed before; an errno of 0 becomes EIO so a failure always has a
        // code.
        if (std::fclose(f) != 0 && failure == 0)
            failure = errno != 0 ? errno : EIO;
    }
    if (failure == 0)
        return true;
    if (error)
        *error = std::strerror(failure);
    if (errorCode)
        *errorCode = failure;
    return false;
}

} // namespace compound_file
