/*
 * Parses the type list once, in the constructor, into entries, and picks the name and the 1-based
 * type the chooser starts with. nameForType later swaps the name's extension for the one the user
 * picks.
 */
#include "ExportFilters.h"

#include <QStringList>

namespace
{

QString withoutQuotes(const QString &entry)
{
    // Only a matching pair of double or single quotes is stripped; an entry quoted on one side
    // only is kept whole.
    if (entry.size() >= 2 &&
        (entry.front() == QLatin1Char('"') || entry.front() == QLatin1Char('\'')) &&
        entry.back() == entry.front())
        return entry.mid(1, entry.size() - 2);
    return entry;
}

QString between(const QString &text, QChar open, QChar close)
{
    const qsizetype start = text.indexOf(open);
    // The close is searched for after the open. A missing open or close gives an empty pattern,
    // and so an empty extension.
    const qsizetype end = text.indexOf(close, start + 1);
    return start < 0 || end < 0 ? QString() : text.mid(start + 1, end - start - 1);
}

} // namespace

ExportFilters::ExportFilters(const QString &typeList, const QString &fileName)
{
    for (const QString &part : typeList.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // Entries beyond MaxEntries are ignored.
        if (m_entries.size() == MaxEntries)
            break;
        const QString entry = withoutQuotes(part);
        const QString pattern = between(entry, QLatin1Char('('), QLatin1Char(')'));
        // "*.zvd" gives ".zvd"; a pattern without a leading "*" is kept whole as the extension.
        const QString extension = pattern.startsWith(QLatin1Char('*')) ? pattern.mid(1) : pattern;
        m_entries.append({entry, pattern, extension});
    }
    const QString firstExtension = m_entries.isEmpty() ? QString() : m_entries.first().extension;
    m_fileName = fileName.isEmpty() ? QLatin1Char('*') + firstExtension : fileName;
    // The given name is checked, not m_fileName, so an empty name keeps type 1. Everything from
    // the first dot counts, so "a.b.zvd" gives ".b.zvd" and matches no ".zvd" entry.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QString nameExtension = fileName.mid(dot);
        for (int i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].extension == nameExtension) {
                m_typeIndex = i + 1;
                break;
            }
        }
    }
}

QString ExportFilters::nameForType(const QString &currentName, int typeIndex) const
{
    // value() gives a default entry for an index out of range, so the name ends with no extension.
    const QString extension = m_entries.value(typeIndex - 1).extension;
    if (currentName.isEmpty())
        return QLatin1Char('*') + extension;
    const qsizetype dot = currentName.indexOf(QLatin1Char('.'));
    // "backup.zvd" with the ".sql" type gives "backup.sql"; a name without a dot gets the
    // extension appended.
    return (dot < 0 ? currentName : currentName.left(dot)) + extension;
}
