/*
 * Chooses how a list column sorts from one sample text, and turns a date text into year, month and
 * day. A full stop wins over every other test, and only ASCII digits count toward an integer, so
 * "-5" sorts as text.
 */
#include "ListComparison.h"

#include "core/base/TextNumber.h"

namespace ListComparison
{

Kind guessKind(const QString &sample)
{
    if (sample.contains(QLatin1Char('.')))
        return Kind::Decimal;
    if (sample.contains(QChar(u'年')) && sample.contains(QChar(u'月')) &&
        sample.contains(QChar(u'日')))
        return Kind::Date;
    if (sample.isEmpty())
        return Kind::Text;
    for (QChar c : sample) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return Kind::Text;
    }
    return Kind::Integer;
}

DateKey dateKey(const QString &text)
{
    const qsizetype yearMark = text.indexOf(QChar(u'年'));
    const qsizetype monthMark = text.indexOf(QChar(u'月'), yearMark + 1);
    // For "2016年5月20日" the marks sit at 4, 6 and 9; each part passes the text from just after the
    // previous mark to the end of the string to TextNumber::toInt, and a part is filled only when
    // its own mark and the one before it were both found.
    const qsizetype dayMark = text.indexOf(QChar(u'日'), monthMark + 1);
    DateKey key;
    if (yearMark >= 0)
        key.year = TextNumber::toInt(QStringView(text).left(yearMark));
    if (yearMark >= 0 && monthMark >= 0)
        key.month = TextNumber::toInt(QStringView(text).mid(yearMark + 1));
    if (monthMark >= 0 && dayMark >= 0)
        key.day = TextNumber::toInt(QStringView(text).mid(monthMark + 1));
    return key;
}

} // namespace ListComparison
