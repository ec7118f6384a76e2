#pragma once
// What the database window remembers across openings and program runs: the
// five series choices with their visibility, their colours, the line width
// and the last choice that named any series (what a day opened with none
// chosen shows). Kept in the application profile next to the database
// options (section "settings", entry "pdbview"), as a small versioned binary
// value; anything else stored there is ignored and the defaults are used.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

class ProfileStore;

struct DataViewPrefs
{
    static constexpr int kSeriesCount = 5;
    // Measurement position per series, -1 for none.
    std::array<int32_t, kSeriesCount> selection{-1, -1, -1, -1, -1};
    std::array<bool, kSeriesCount> visible{true, true, true, true, true};
    std::array<uint32_t, kSeriesCount> colors{};
    int32_t lineWidth = 1;
    // The last selection with at least one series; all -1 before there was one.
    std::array<int32_t, kSeriesCount> lastUsed{-1, -1, -1, -1, -1};

    bool operator==(const DataViewPrefs&) const = default;
};

namespace data_view_prefs {
// What a day opened with no series chosen shows before any choice was made:
// the currents in phases L1, L2, L3, their average and the bottom-level
// sensor of the tank (measurement positions).
constexpr std::array<int32_t, DataViewPrefs::kSeriesCount> kFirstView{5, 6, 7, 8, 1};

inline const QString kSection = QStringLiteral("settings");
inline const QString kEntry = QStringLiteral("pdbview");

QByteArray serialize(const DataViewPrefs& prefs);
// Nothing for a value of another length or version; out-of-range fields
// (hand-edited) are brought back into range.
std::optional<DataViewPrefs> deserialize(const QByteArray& bytes);

std::optional<DataViewPrefs> load(ProfileStore& profile);
bool save(ProfileStore& profile, const DataViewPrefs& prefs);
} // namespace data_view_prefs
