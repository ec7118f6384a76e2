#pragma once
// Every text the program shows is a string id of one bilingual table. The
// language is fixed once at start.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>

// The two languages of every text. The numbers are the settings record's
// language index and the order of each pair in the string table.
enum class Language : int32_t { Russian = 0, English = 1 };

// The language a stored index names: 1 is English, any other Russian.
constexpr Language languageOf(int32_t index)
{
    return index == int32_t(Language::English) ? Language::English : Language::Russian;
}

namespace string_table {
constexpr unsigned kCount = 361;
// The text of `id` in `language`; ids of kCount or more give the empty text
// of id 0, unless they are one of our own texts below. Never null, never
// freed.
const char16_t* text(unsigned id, Language language);

// Texts this program adds to the device maker's table: each feature keeps its
// own block of ids, in a file of its own (foundation/own_strings_*.cpp), so
// that two features never edit the same table. Every text carries its id: a
// text inserted, moved or removed changes no other text's id.
struct OwnText
{
    unsigned id;
    const char16_t* russian;
    const char16_t* english;
};
struct OwnBlock
{
    unsigned first; // the block's ids are first .. first + kBlockSize - 1
    const OwnText* texts;
    unsigned count; // texts in the block

    const OwnText* begin() const { return texts; }
    const OwnText* end() const { return texts + count; }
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
// Every block above, in the order of their ids.
std::span<const OwnBlock* const> ownBlocks();
} // namespace string_table

class CLanguage
{
public:
    virtual ~CLanguage() = default;

    Language language() const { return m_nLanguage; }
    void setLanguage(Language language) { m_nLanguage = language; }
    // A stored index (see languageOf).
    void setLanguage(int32_t index) { m_nLanguage = languageOf(index); }

    const char16_t* GetString(unsigned id) const { return string_table::text(id, m_nLanguage); }
    QString text(unsigned id) const { return QString::fromUtf16(GetString(id)); }

private:
    Language m_nLanguage = Language::Russian;
};

// printf-style formatting of a format text taken from the string table.
// Text arguments are passed as UTF-8 (const char*).
template <class... Args> QString formatTableText(const QString& format, Args... args)
{
    const QByteArray f = format.toUtf8();
    return QString::asprintf(f.constData(), args...);
}
