#pragma once

#include <QFont>
#include <QString>

#include <optional>

// A print font as FontSet.ini keeps it: the fourteen fields of a logical font description,
// heights in screen pixels (negative for a character height). Fields that do not affect a QFont
// (character set, precisions, quality, pitch and family) are kept so that they are written back
// unchanged.
struct FontDescription {
    qint32 height = 0;
    qint32 width = 0;
    qint32 escapement = 0;
    qint32 orientation = 0;
    qint32 weight = 0;
    quint8 italic = 0;
    quint8 underline = 0;
    quint8 strikeOut = 0;
    quint8 charSet = 0;
    quint8 outPrecision = 0;
    quint8 clipPrecision = 0;
    quint8 quality = 0;
    quint8 pitchAndFamily = 0;
    QString faceName;

    // Reads "h,w,e,o,weight,i,u,s,cs,op,cp,q,pf,face name"; the face name is the rest of the
    // line, at most 31 bytes. Byte fields keep their low eight bits; heights and widths are kept
    // within 1000 pixels and weights within 0-1000. Nothing when the line does not parse.
    static std::optional<FontDescription> parse(QStringView line);
    QString toLine() const;

    QFont toFont() const;
    // The font a font chooser starts from: the installed family the face name stands for, at the
    // height in whole points of a screen of the given resolution.
    QFont chooserFont(int screenDotsPerInch) const;
    // The description of a font chosen from chooserFont(): what comes back unchanged keeps the
    // stored value, the face name as the file spells it and the height in pixels.
    FontDescription withChosenFont(const QFont &chosen, int screenDotsPerInch) const;

    // The description of a chosen font, its height in pixels of a screen of the given
    // resolution; the fields a QFont has no use for stay as they are.
    FontDescription withFont(const QFont &font, int screenDotsPerInch) const;

    bool operator==(const FontDescription &other) const;
};
