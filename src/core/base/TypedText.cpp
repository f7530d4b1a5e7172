/*
 * Filters typed text one UTF-16 unit at a time into a new string. Whole surrogate pairs pass, CR
 * and CR LF both become one LF, and lone surrogates and dropped controls vanish.
 */
#include "TypedText.h"

namespace
{

bool isDroppedControl(char16_t ch)
{
    if (ch == u'\t' || ch == u'\n')
        return false;
    return ch < 0x20 || (ch >= 0x7f && ch <= 0x9f);
}

} // namespace

namespace TypedText
{

QString clean(QStringView typed)
{
    QString text;
    text.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar ch = typed[i];
        if (ch.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            text += ch;
            text += typed[++i];
        } else if (ch == u'\r') {
            text += u'\n';
            // A CR followed by LF counts once, so "a\r\nb" becomes "a\nb".
            if (i + 1 < typed.size() && typed[i + 1] == u'\n')
                ++i;
        } else if (!ch.isSurrogate() && !isDroppedControl(ch.unicode())) {
            text += ch;
        }
    }
    return text;
}

} // namespace TypedText
