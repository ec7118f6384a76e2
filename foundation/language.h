#pragma once
// Every text the program shows is a string id of one bilingual table. The
// language is fixed once at start.

#include <QString>

namespace string_table {
constexpr unsigned kCount = 361;
// The text of `id` in `language` (0 = Russian, 1 = English); ids of kCount
// or more give the empty text of id 0, unless they are one of our own texts
// below. Never null, never freed.
const char16_t* text(unsigned id, int language);

// Texts this program adds to the device maker's table: each feature keeps its
// own block of ids, in a file of its own (app/own_strings_*.cpp), so that two
// features never edit the same table. A block holds pairs (Russian, English).
struct OwnBlock
{
    unsigned first;
    const char16_t* const* pairs;
    unsigned count; // ids in the block
};
constexpr unsigned kPanelFirst = 1000;    // main window, start-up, session
constexpr unsigned kSettingsFirst = 1100; // settings window, device search
constexpr unsigned kParamsFirst = 1200;   // parameter editor and files
constexpr unsigned kDatabaseFirst = 1300; // database window and plot
constexpr unsigned kExportFirst = 1400;   // workbook export, alarm-log report
constexpr unsigned kLinkFirst = 1500;     // link loss and recovery
constexpr unsigned kFilesFirst = 1600;    // file errors and their reasons
constexpr unsigned kInstallFirst = 1700;  // installed program, port access
constexpr unsigned kStationFirst = 1800;  // MQTT telemetry, station service
constexpr unsigned kBlockSize = 100;
extern const OwnBlock kPanelBlock;
extern const OwnBlock kSettingsBlock;
extern const OwnBlock kParamsBlock;
extern const OwnBlock kDatabaseBlock;
extern const OwnBlock kExportBlock;
extern const OwnBlock kLinkBlock;
extern const OwnBlock kFilesBlock;
extern const OwnBlock kInstallBlock;
extern const OwnBlock kStationBlock;
} // namespace string_table

class CLanguage
{
public:
    virtual ~CLanguage() = default;

    int language() const { return m_nLanguage; }
    void setLanguage(int language) { m_nLanguage = (language == 1) ? 1 : 0; }

    const char16_t* GetString(unsigned id) const { return string_table::text(id, m_nLanguage); }
    QString text(unsigned id) const { return QString::fromUtf16(GetString(id)); }

private:
    int m_nLanguage = 0;
};
