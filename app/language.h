#pragma once
// Every text the program shows is a string id of one bilingual table. The
// language is fixed once at start.

#include <QString>

namespace string_table {
constexpr unsigned kCount = 361;
// The text of `id` in `language` (0 = Russian, 1 = English); ids of kCount
// or more give the empty text of id 0. Never null, never freed.
const char16_t* text(unsigned id, int language);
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
