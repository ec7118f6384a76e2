#include "foundation/profile_file.h"

#include "foundation/outside_file.h"
#include "foundation/whole_file.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>

namespace profile_binary {

QString encode(const QByteArray& bytes)
{
    QString letters(bytes.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = uint8_t(bytes[i]);
        letters[2 * i] = QChar(u'A' + (b & 0x0F));
        letters[2 * i + 1] = QChar(u'A' + (b >> 4));
    }
    return letters;
}

std::optional<QByteArray> decode(QStringView letters)
{
    if (letters.isEmpty() || letters.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes(letters.size() / 2, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char16_t low = letters[2 * i].unicode();
        const char16_t high = letters[2 * i + 1].unicode();
        if (low < u'A' || low > u'P' || high < u'A' || high > u'P')
            return std::nullopt;
        bytes[i] = char(((high - u'A') << 4) | (low - u'A'));
    }
    return bytes;
}

} // namespace profile_binary

namespace {

// Section and key names are ASCII in every file this program writes; other
// characters are compared as they are, so an 8-bit name never matches one
// of ours by an accident of case folding in the wrong code page.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'a' && x <= u'z')
            x = char16_t(x - u'a' + u'A');
        if (y >= u'a' && y <= u'z')
            y = char16_t(y - u'a' + u'A');
        if (x != y)
            return false;
    }
    return true;
}

// "[name]" (blanks allowed around and inside the brackets) gives the name.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return t.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QStringView key;
    QStringView value;
};

std::optional<KeyLine> keyLine(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0 || sectionName(line))
        return std::nullopt;
    return KeyLine{line.left(eq).trimmed(), line.mid(eq + 1).trimmed()};
}

QStringView unquoted(QStringView v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// The bytes after a byte-order mark as text; `exact` false when they are not
// valid text in `encoding`. A second mark is kept as a character, so that
// the file is written back with it.
QString decodeUnicode(QByteArrayView body, QStringConverter::Encoding encoding, bool& exact)
{
    QStringDecoder d(encoding,
                     QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    QString text = d(body);
    exact = !d.hasError() && (encoding == QStringConverter::Utf8 || body.size() % 2 == 0);
    return text;
}

QByteArray encodeUnicode(const QString& text, QStringConverter::Encoding encoding)
{
    QStringEncoder e(encoding, QStringConverter::Flag::Stateless);
    return e(text);
}

} // namespace

ProfileText ProfileText::parse(QByteArrayView bytes)
{
    ProfileText t;
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        t.m_encoding = Encoding::Utf16Le;
        text = decodeUnicode(bytes.sliced(2), QStringConverter::Utf16LE, t.m_exact);
    } else if (bytes.startsWith("\xFE\xFF")) {
        t.m_encoding = Encoding::Utf16Be;
        text = decodeUnicode(bytes.sliced(2), QStringConverter::Utf16BE, t.m_exact);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        t.m_encoding = Encoding::Utf8;
        text = decodeUnicode(bytes.sliced(3), QStringConverter::Utf8, t.m_exact);
    } else {
        // Latin-1 maps every byte to one character and back, so lines of
        // any 8-bit code page survive a save unchanged.
        text = QString::fromLatin1(bytes);
    }
    if (text.isEmpty())
        return t;
    t.m_lines = text.split(u'\n');
    text = QString(); // the lines hold their own copies
    if (t.m_lines.back().isEmpty())
        t.m_lines.removeLast(); // the line end of the last line
    for (QString& line : t.m_lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return t;
}

QByteArray ProfileText::serialize() const
{
    QString text;
    for (const QString& line : m_lines) {
        text += line;
        text += u"\r\n";
    }
    switch (m_encoding) {
    case Encoding::Utf16Le:
        return QByteArray("\xFF\xFE") + encodeUnicode(text, QStringConverter::Utf16LE);
    case Encoding::Utf16Be:
        return QByteArray("\xFE\xFF") + encodeUnicode(text, QStringConverter::Utf16BE);
    case Encoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + encodeUnicode(text, QStringConverter::Utf8);
    case Encoding::EightBit:
        break;
    }
    return text.toLatin1();
}

int ProfileText::findSection(QStringView section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

int ProfileText::sectionEnd(int header) const
{
    int i = header + 1;
    while (i < m_lines.size() && !sectionName(m_lines[i]))
        ++i;
    return i;
}

int ProfileText::findKey(int header, int end, QStringView key) const
{
    for (int i = header + 1; i < end; ++i) {
        const auto kv = keyLine(m_lines[i]);
        if (kv && sameName(kv->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> ProfileText::value(QStringView section, QStringView key) const
{
    const int header = findSection(section);
    if (header < 0)
        return std::nullopt;
    const int line = findKey(header, sectionEnd(header), key);
    if (line < 0)
        return std::nullopt;
    return unquoted(keyLine(m_lines[line])->value).toString();
}

void ProfileText::setValue(const QString& section, const QString& key, const QString& value)
{
    const int header = findSection(section);
    if (header < 0) {
        m_lines << u'[' + section + u']' << key + u'=' + value;
        return;
    }
    const int end = sectionEnd(header);
    const int line = findKey(header, end, key);
    if (line >= 0) {
        // The key keeps the spelling the file gave it.
        m_lines[line] = keyLine(m_lines[line])->key.toString() + u'=' + value;
        return;
    }
    // After the section's last non-blank line, so the blank lines that part
    // it from the next section stay where they are.
    int at = end;
    while (at > header + 1 && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, key + u'=' + value);
}

std::optional<ProfileText> ProfileFile::read(const QString& path, int* reason)
{
    QByteArray bytes;
    *reason = outside_file::read(path, kMaxSize, &bytes);
    if (*reason != 0)
        return std::nullopt;
    if (bytes.size() > kMaxSize) {
        *reason = EFBIG;
        return std::nullopt;
    }
    ProfileText text = ProfileText::parse(bytes);
    if (!text.decodedExactly()) {
        *reason = EILSEQ;
        return std::nullopt;
    }
    return text;
}

std::optional<ProfileText> ProfileFile::load(int* error) const
{
    int reason = 0;
    std::optional<ProfileText> text = read(m_path, &reason);
    // A profile not yet written holds no values; a save then creates it.
    if (reason == ENOENT || reason == ENOTDIR)
        reason = 0;
    if (error)
        *error = reason;
    if (reason == 0 && !text)
        return ProfileText{};
    const char* why = reason == EFBIG ? "larger than 1 MB, too large for a profile"
                      : reason == EILSEQ
                          ? "not valid text in the encoding its byte-order mark names"
                      : reason == EISDIR ? "a folder stands in the place of the file"
                      : reason == EINVAL ? "not an ordinary file (a pipe, a socket or a device)"
                                         : nullptr;
    // Said once per file: every value read asks again.
    if (why && !m_refusalLogged) {
        qWarning("%s: %s; its values are not used and the file is left as it is",
                 qPrintable(QDir::toNativeSeparators(m_path)), why);
        m_refusalLogged = true;
    }
    return text;
}

int ProfileFile::save(const ProfileText& text)
{
    return whole_file::write(m_path, text.serialize());
}

std::optional<QString> ProfileFile::readString(const QString& section, const QString& key) const
{
    const auto text = load();
    if (!text)
        return std::nullopt;
    return text->value(section, key);
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeStrings(section, {{key, value}});
}

bool ProfileFile::writeStrings(const QString& section,
                               const QList<std::pair<QString, QString>>& values)
{
    m_writeError = 0;
    // A line break or a misplaced bracket or '=' would turn one value into
    // other lines of the profile.
    const auto breaksLine = [](const QString& s) { return s.contains(u'\r') || s.contains(u'\n'); };
    if (breaksLine(section) || section.contains(u']'))
        return false;
    for (const auto& [key, value] : values) {
        if (breaksLine(key) || breaksLine(value) || key.contains(u'=') || key.trimmed().isEmpty() ||
            key.trimmed().startsWith(u'['))
            return false;
    }
    auto text = load(&m_writeError);
    if (!text)
        return false;
    for (const auto& [key, value] : values)
        text->setValue(section, key, value);
    m_writeError = save(*text);
    return m_writeError == 0;
}

std::optional<QByteArray> ProfileFile::readBinary(const QString& section, const QString& entry)
{
    const auto letters = readString(section, entry);
    if (!letters)
        return std::nullopt;
    return profile_binary::decode(*letters);
}

bool ProfileFile::writeBinary(const QString& section, const QString& entry, const QByteArray& bytes)
{
    return writeString(section, entry, profile_binary::encode(bytes));
}
