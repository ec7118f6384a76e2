#pragma once
// The application profile CPL_HLC20.INI and the INI text it is made of.
//
// The files are shared with the Windows program, so the text is laid out as
// the Windows profile functions write it: "[section]" and "key=value" lines
// ended by CR LF, new sections appended at the end, new keys appended to
// their section, every other line kept as it was. Binary values are stored
// as the Windows framework stores them: two letters per byte, 'A' plus the
// low four bits first, then 'A' plus the high four bits.
//
// Reading is lenient, because operators edit these files by hand: LF-only
// lines, blanks around '=', section and key names in any letter case, and
// files in UTF-16LE with a byte-order mark (how Windows keeps a Unicode
// profile), UTF-16BE or UTF-8 with a byte-order mark, or 8-bit text are all
// accepted. An 8-bit file is kept byte for byte, whatever its code page. A
// Unicode file whose bytes are not valid text in its encoding is not used
// at all: rewriting it would damage the lines it could not decode.

#include "foundation/profile_store.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <optional>

namespace profile_binary {

// 2 * bytes.size() letters 'A'..'P'.
QString encode(const QByteArray& bytes);
// The bytes back, or nothing for an empty text, an odd length or any
// character outside 'A'..'P'.
std::optional<QByteArray> decode(QStringView letters);

} // namespace profile_binary

// The text of one profile: its lines in order, whatever they hold.
class ProfileText
{
public:
    enum class Encoding { EightBit, Utf16Le, Utf16Be, Utf8 };

    // Any bytes parse; a missing or empty file is an empty text.
    static ProfileText parse(QByteArrayView fileBytes);
    // False when the bytes were not valid text in their Unicode encoding
    // (an odd UTF-16 length, a broken UTF-8 sequence): the lines then hold
    // replacement characters, and saving them would damage the file.
    bool decodedExactly() const { return m_exact; }
    // The file as written: every line ended by CR LF, in the encoding the
    // text was read in (a byte-order mark first for the Unicode ones).
    QByteArray serialize() const;

    // The value of the first `key` in the first `section`, names compared
    // without regard to letter case, blanks around it and one pair of
    // enclosing quotes removed. Nothing when the section or key is missing.
    std::optional<QString> value(QStringView section, QStringView key) const;
    // Replaces the value of the first `key` in the first `section`, or adds
    // the key at the end of the section, or the section at the end of the
    // text. Every other line stays as it is.
    void setValue(const QString& section, const QString& key, const QString& value);

    Encoding encoding() const { return m_encoding; }
    const QStringList& lines() const { return m_lines; }

private:
    int findSection(QStringView section) const;
    int sectionEnd(int header) const;
    int findKey(int header, int end, QStringView key) const;

    Encoding m_encoding = Encoding::EightBit;
    bool m_exact = true;
    QStringList m_lines;
};

// The profile file on disk. Every call reads the file afresh and every write
// rewrites it whole and atomically (a temporary file in the same folder,
// flushed to disk, then renamed over the old one), so values written by
// another instance are kept and a crash leaves either the old profile or the
// new one, never a half-written file.
class ProfileFile final : public ProfileStore
{
public:
    // A profile holds a few kilobytes. Larger files are not read (their
    // lines would cost many times their size in memory) and never written.
    static constexpr qint64 kMaxSize = 1024 * 1024;

    explicit ProfileFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // Nothing when the file, section or key is missing or the file cannot be
    // read.
    std::optional<QString> readString(const QString& section, const QString& key) const;
    // False when the file could not be written; the old file is then intact.
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Several values of one section in one rewrite: all of them or none.
    bool writeStrings(const QString& section, const QList<std::pair<QString, QString>>& values);

    std::optional<QByteArray> readBinary(const QString& section, const QString& entry) override;
    bool writeBinary(const QString& section, const QString& entry,
                     const QByteArray& bytes) override;
    int lastWriteError() const override { return m_writeError; }
    QString location() const override { return m_path; }

    // The file's text, for a caller that reads many values at once; nothing
    // when it exists but cannot be read (it must then not be overwritten,
    // or its other values would be lost), with `error` (when given) set to
    // the reason. A file refused for its size or its bytes is named once on
    // the log.
    std::optional<ProfileText> load(int* error = nullptr) const;

    // The text of the existing file at `path`, or nothing with `reason` set:
    // ENOENT when it is missing, EISDIR for a folder, EINVAL for a pipe,
    // socket or device, EFBIG when it is larger than kMaxSize, EILSEQ when
    // its bytes are not valid text in their encoding, else the system's
    // reason. Opening never waits for a pipe's writer.
    static std::optional<ProfileText> read(const QString& path, int* reason);

private:
    // 0, or the reason the file could not be replaced.
    int save(const ProfileText& text);

    QString m_path;
    mutable bool m_refusalLogged = false;
    int m_writeError = 0;
};
