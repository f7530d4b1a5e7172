/*
 * Keeps the four print fonts twice over: as descriptions, and as the fonts made from them. They
 * are read from and written to a GBK text file of one description line per role. setDescription is
 * the one place that sets both arrays, so a description and its font stay matched. Loading starts
 * from the defaults and replaces only the roles whose lines parse. Saving goes through QSaveFile,
 * so the old file stays in place until the commit.
 */
#include "PrintFonts.h"

#include "core/base/Gbk.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace
{

// Splits the decoded text on LF and drops a trailing CR, so CR LF and LF files read alike; a
// closing line break yields an empty last entry.
QStringList readLines(QFile &file)
{
    const QString text = Gbk::decode(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QByteArray encodeLines(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Gbk::encode(line) + "\r\n";
    return bytes;
}

bool writeFile(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    // The file is replaced only when open, write and commit all succeed; any failed step leaves
    // the old file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(encodeLines(lines)) >= 0 && file.commit();
}

} // namespace

const QString PrintFonts::FileName = QStringLiteral("FontSet.ini");

const std::array<QString, PrintFonts::RoleCount> &PrintFonts::defaultLines()
{
    static const std::array<QString, RoleCount> lines = {
        QStringLiteral("-14,0,0,0,400,0,0,0,134,3,2,1,49,楷体"),
        QStringLiteral("-24,0,0,0,400,0,0,0,134,3,2,1,49,黑体"),
        QStringLiteral("-14,0,0,0,400,0,0,0,134,3,2,1,2,宋体"),
        QStringLiteral("-12,0,0,0,400,0,0,0,134,3,2,1,49,楷体"),
    };
    return lines;
}

FontDescription PrintFonts::defaultDescription(Role role)
{
    // Dereferenced without a check, so every default line must parse.
    return *FontDescription::parse(defaultLines()[role]);
}

PrintFonts::PrintFonts()
{
    // Fills every role with its default, so a fresh object has usable fonts before any file is
    // read.
    for (int role = 0; role < RoleCount; ++role)
        setDescription(Role(role), defaultDescription(Role(role)));
}

void PrintFonts::setDescription(Role role, const FontDescription &description)
{
    m_descriptions[role] = description;
    m_fonts[role] = description.toFont();
}

PrintFonts PrintFonts::LoadPrintFonts(const QString &folder)
{
    PrintFonts fonts;
    const QString path = QDir(folder).filePath(FileName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const auto &defaults = defaultLines();
        // The file cannot be opened: it is written with the default lines, without looking at the
        // result, and the defaults are returned.
        writeFile(path, QStringList(defaults.begin(), defaults.end()));
        return fonts;
    }
    const QStringList lines = readLines(file);
    // Lines beyond the fourth are ignored; roles without a line, or with one that does not parse,
    // keep the defaults set by the constructor.
    for (int role = 0; role < RoleCount && role < lines.size(); ++role) {
        if (const auto description = FontDescription::parse(lines[role]))
            fonts.setDescription(Role(role), *description);
    }
    return fonts;
}

bool PrintFonts::save(const QString &folder) const
{
    QStringList lines;
    for (const FontDescription &description : m_descriptions)
        lines << description.toLine();
    return writeFile(QDir(folder).filePath(FileName), lines);
}

void installFaceSubstitutions()
{
    const QString noto = QStringLiteral("Noto Sans CJK SC");
    const struct {
        QStringList windowsNames;
        QString localFace;
    } mappings[] = {
        {{QStringLiteral("楷体"), QStringLiteral("KaiTi")}, QStringLiteral("AR PL UKai CN")},
        {{QStringLiteral("宋体"), QStringLiteral("SimSun")}, QStringLiteral("AR PL UMing CN")},
        {{QStringLiteral("黑体"), QStringLiteral("SimHei")}, QStringLiteral("WenQuanYi Zen Hei")},
    };
    for (const auto &mapping : mappings) {
        // Each Windows name, in Chinese and in Latin letters, falls back to the local face first
        // and then to Noto Sans CJK SC.
        for (const QString &name : mapping.windowsNames)
            QFont::insertSubstitutions(name, {mapping.localFace, noto});
    }
}
