/*
 * Reads and writes a print font as one line: thirteen comma-separated numeric fields, then the
 * face name. Out-of-range numbers are clamped or cut to a byte, and malformed lines are rejected.
 * The description converts to a QFont, and back again from a font the user picked. chooserFont and
 * withChosenFont work as a pair: whatever the user leaves unchanged in the chooser keeps its
 * stored value, so an untouched font writes back the same line.
 */
#include "FontDescription.h"

#include "core/base/Gbk.h"
#include "core/base/TextNumber.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <QStringList>

#include <algorithm>
#include <array>

namespace
{

constexpr int NumberFields = 13;
// Longer face names are damaged lines: font matching slows down with the length of the name.
constexpr int FaceNameBytes = 31;
// Heights and widths beyond this many pixels are damaged values, as are weights beyond 1000.
constexpr qint32 LargestPixels = 1000;
constexpr qint32 HeaviestWeight = 1000;

// A field is blanks, an optional sign and at least one digit, nothing else.
bool isNumberField(QStringView field)
{
    field = field.trimmed();
    if (field.startsWith(QLatin1Char('-')) || field.startsWith(QLatin1Char('+')))
        field = field.mid(1);
    if (field.isEmpty())
        return false;
    for (QChar c : field) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

quint8 lowByte(QStringView field)
{
    return quint8(TextNumber::toInt(field) & 0xFF);
}

} // namespace

std::optional<FontDescription> FontDescription::parse(QStringView line)
{
    std::array<QStringView, NumberFields> fields;
    qsizetype start = 0;
    // Each numeric field must end at a comma, and everything after the thirteenth comma is the
    // face name, commas included. For example, "-16,0,0,0,400,0,0,0,0,0,0,0,0,宋体" gives height
    // -16, weight 400 and face 宋体.
    for (int i = 0; i < NumberFields; ++i) {
        const qsizetype comma = line.indexOf(QLatin1Char(','), start);
        if (comma < 0)
            return std::nullopt;
        fields[i] = line.mid(start, comma - start);
        if (!isNumberField(fields[i]))
            return std::nullopt;
        start = comma + 1;
    }
    const QStringView faceName = line.mid(start);
    // An empty face name is rejected, and so is one longer than 31 bytes in GBK.
    if (faceName.isEmpty() || Gbk::byteCount(faceName) > FaceNameBytes)
        return std::nullopt;
    FontDescription d;
    d.faceName = faceName.toString();
    // Example: a height of 5000 is kept as 1000, and -5000 as -1000.
    d.height = std::clamp(TextNumber::toInt(fields[0]), -LargestPixels, LargestPixels);
    d.width = std::clamp(TextNumber::toInt(fields[1]), -LargestPixels, LargestPixels);
    d.escapement = TextNumber::toInt(fields[2]);
    d.orientation = TextNumber::toInt(fields[3]);
    d.weight = std::clamp(TextNumber::toInt(fields[4]), 0, HeaviestWeight);
    // Only the low eight bits are kept, so 300 becomes 44 (300 & 0xFF).
    d.italic = lowByte(fields[5]);
    d.underline = lowByte(fields[6]);
    d.strikeOut = lowByte(fields[7]);
    d.charSet = lowByte(fields[8]);
    d.outPrecision = lowByte(fields[9]);
    d.clipPrecision = lowByte(fields[10]);
    d.quality = lowByte(fields[11]);
    d.pitchAndFamily = lowByte(fields[12]);
    return d;
}

QString FontDescription::toLine() const
{
    QStringList parts;
    // The fields are written in the order parse() reads them, so the line can be read back.
    for (qint32 value : {height, width, escapement, orientation, weight})
        parts << QString::number(value);
    for (quint8 value : {italic, underline, strikeOut, charSet, outPrecision, clipPrecision,
                         quality, pitchAndFamily})
        parts << QString::number(value);
    parts << faceName;
    return parts.join(QLatin1Char(','));
}

QFont FontDescription::toFont() const
{
    QFont font(faceName);
    // A height of 0 leaves Qt's default size. Both signs set the same pixel size.
    if (height != 0)
        font.setPixelSize(qAbs(height));
    // A weight of 0 keeps the default weight. Any other weight is kept within QFont's 1-1000
    // range.
    if (weight > 0)
        font.setWeight(QFont::Weight(qBound(1, weight, 1000)));
    font.setItalic(italic != 0);
    font.setUnderline(underline != 0);
    font.setStrikeOut(strikeOut != 0);
    return font;
}

QFont FontDescription::chooserFont(int screenDotsPerInch) const
{
    const QFont stored = toFont();
    // QFontInfo gives the family actually matched for the face name, which is what the chooser can
    // show.
    QFont font(QFontInfo(stored).family());
    // Pixels convert to points by 72/dpi. For example, -16 at 96 dpi gives 12 points, and a height
    // of 0 still gets 1 point.
    font.setPointSize(std::max(1, qRound(qAbs(height) * 72.0 / screenDotsPerInch)));
    font.setWeight(stored.weight());
    font.setItalic(stored.italic());
    font.setUnderline(stored.underline());
    font.setStrikeOut(stored.strikeOut());
    return font;
}

FontDescription FontDescription::withChosenFont(const QFont &chosen, int screenDotsPerInch) const
{
    const QFont offered = chooserFont(screenDotsPerInch);
    FontDescription d = withFont(chosen, screenDotsPerInch);
    // The family matched, so the file's own spelling of the face name is kept.
    if (chosen.family() == offered.family())
        d.faceName = faceName;
    // A family without the stored weight is offered in a style it has (黑体 as Medium, say).
    const QFont offeredStyle =
        QFontDatabase::font(offered.family(), QFontInfo(offered).styleName(), offered.pointSize());
    if (chosen.weight() == offeredStyle.weight())
        d.weight = weight;
    // A size left unchanged keeps the stored pixels, because converting through points can drift.
    // At 96 dpi, -14 is offered as 11 points, which withFont would turn into -15. The stored width
    // is kept too, since withFont sets it to 0.
    if (chosen.pixelSize() <= 0 && chosen.pointSize() == offered.pointSize()) {
        d.height = height;
        d.width = width;
    }
    return d;
}

FontDescription FontDescription::withFont(const QFont &font, int screenDotsPerInch) const
{
    FontDescription d = *this;
    d.faceName = font.family();
    // Pixel sizes are taken as they are, and point sizes are converted at the given resolution.
    // Both are stored negative, as character heights.
    if (font.pixelSize() > 0)
        d.height = -font.pixelSize();
    else
        d.height = -qRound(font.pointSizeF() * screenDotsPerInch / 72.0);
    // The width is set to 0.
    d.width = 0;
    d.weight = font.weight();
    d.italic = font.italic() ? 1 : 0;
    d.underline = font.underline() ? 1 : 0;
    d.strikeOut = font.strikeOut() ? 1 : 0;
    return d;
}

bool FontDescription::operator==(const FontDescription &o) const
{
    // Compares the written lines, so every field counts, including the face name's exact spelling.
    return toLine() == o.toLine();
}
