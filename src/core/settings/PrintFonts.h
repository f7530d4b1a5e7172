#pragma once

#include "FontDescription.h"

#include <QFont>

#include <array>

// The four fonts a receipt is printed with, kept in "FontSet.ini" in the program folder: four
// lines in GBK, each ended by CR LF, in the order of Role.
class PrintFonts
{
public:
    enum Role { Body, Title, Caption, Remark, RoleCount };

    static const QString FileName;
    static const std::array<QString, RoleCount> &defaultLines();
    static FontDescription defaultDescription(Role role);

    PrintFonts();

    // Reads FontSet.ini from the folder, or creates it with the default lines when it is not
    // there. A line that is missing or does not parse gives that role its default font.
    static PrintFonts LoadPrintFonts(const QString &folder);
    // Writes the file anew with the four descriptions.
    bool save(const QString &folder) const;

    const FontDescription &description(Role role) const { return m_descriptions[role]; }
    void setDescription(Role role, const FontDescription &description);
    const QFont &font(Role role) const { return m_fonts[role]; }

private:
    std::array<FontDescription, RoleCount> m_descriptions;
    std::array<QFont, RoleCount> m_fonts;
};

// Maps the Windows face names the font file uses to the CJK fonts of this system.
void installFaceSubstitutions();
