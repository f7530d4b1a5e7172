#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

#include <vector>

namespace
{

const char *const Name = "GBK";

// Qt finds GBK through ICU; a build without it would write and read nothing at all.
void requireCodec(bool valid)
{
    if (!valid)
        qFatal("The GBK code page is not available to this Qt build");
}

QByteArray encodeByCodec(QStringView text)
{
    thread_local QStringEncoder encoder(Name, QStringConverter::Flag::Stateless);
    requireCodec(encoder.isValid());
    return encoder.encode(text);
}

// The GBK code of every UTF-16 unit, looked up instead of asking the codec: lists encode every
// row of a column when they sort. A one-byte code is below 0x100, a two-byte code has its lead
// byte above 0x80; surrogates, and any character the codec writes in another way, are left to
// the codec.
constexpr quint16 LeftToCodec = 0xFFFF;

const std::vector<quint16> &codeTable()
{
    static const std::vector<quint16> table = [] {
        std::vector<quint16> codes(0x10000, LeftToCodec);
        for (char32_t unit = 0; unit < 0x10000; ++unit) {
            if (QChar::isSurrogate(unit))
                continue;
            const QChar character{char16_t(unit)};
            const QByteArray bytes = encodeByCodec(QStringView(&character, 1));
            if (bytes.size() == 1)
                codes[unit] = uchar(bytes[0]);
            else if (bytes.size() == 2 && uchar(bytes[0]) > 0x80)
                codes[unit] = quint16(uchar(bytes[0]) << 8 | uchar(bytes[1]));
        }
        return codes;
    }();
    return table;
}

} // namespace

namespace Gbk
{

QByteArray encode(QStringView text)
{
    const std::vector<quint16> &table = codeTable();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar character : text) {
        const quint16 code = table[character.unicode()];
        if (code == LeftToCodec)
            return encodeByCodec(text);
        if (code > 0xFF)
            bytes.append(char(code >> 8));
        bytes.append(char(code & 0xFF));
    }
    return bytes;
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(Name, QStringConverter::Flag::Stateless);
    requireCodec(decoder.isValid());
    return decoder.decode(bytes);
}

qsizetype byteCount(QStringView text)
{
    return encode(text).size();
}

} // namespace Gbk
