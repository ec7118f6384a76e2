// Arbitrary bytes as a profile (CPL_HLC20.INI): the text must parse, a
// value set into it must read back after a save and a new parse, and
// whatever a save does not touch must survive it: an 8-bit file whose
// lines all end in CR LF is written back byte for byte, and any text read
// exactly is written back with the very same lines.

#include "foundation/profile_file.h"
#include "fuzz_support.h"

using fuzz::expect;

namespace {

// Every line feed preceded by a carriage return, and one at the very end.
bool crLfLinesOnly(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (!bytes.endsWith("\r\n"))
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const ProfileText text = ProfileText::parse(bytes);
    text.value(u"settings", u"system");
    if (!text.decodedExactly())
        return 0; // never written back (see ProfileFile)

    const QByteArray saved = text.serialize();
    const ProfileText again = ProfileText::parse(saved);
    expect(again.decodedExactly());
    expect(again.encoding() == text.encoding());
    expect(again.lines() == text.lines());
    expect(again.serialize() == saved);
    if (text.encoding() == ProfileText::Encoding::EightBit && crLfLinesOnly(bytes))
        expect(saved == bytes);

    // The program's own values: a binary record and a plain one.
    ProfileText edited = text;
    const QString record =
        profile_binary::encode(bytes.first(std::min<qsizetype>(16, bytes.size())).toByteArray());
    edited.setValue(QStringLiteral("settings"), QStringLiteral("system"), record);
    edited.setValue(QStringLiteral("hlc20config"), QStringLiteral("150"), QStringLiteral("-7"));
    const ProfileText reread = ProfileText::parse(edited.serialize());
    expect(reread.value(u"settings", u"system") == record);
    expect(reread.value(u"hlc20config", u"150") == QStringLiteral("-7"));
    return 0;
}
