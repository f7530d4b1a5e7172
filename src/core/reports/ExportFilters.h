#pragma once

#include <QList>
#include <QString>

// The file types of the backup chooser, made from a type list such as "数据库文件(*.zvd)|...":
// up to 20 entries separated by "|", each optionally in quotes, "description(pattern)".
class ExportFilters
{
public:
    struct Entry {
        QString description; // the whole entry
        QString pattern;     // between "(" and ")"
        QString extension;   // the pattern without its leading "*"
    };

    static constexpr int MaxEntries = 20;

    ExportFilters(const QString &typeList, const QString &fileName);

    const QList<Entry> &entries() const { return m_entries; }
    // The name the chooser starts with: the given one, or "*" and the first extension.
    QString fileName() const { return m_fileName; }
    // The 1-based index of the type shown first: the first whose extension is the name's part
    // from its first "." on, else 1.
    int typeIndex() const { return m_typeIndex; }

    // The name field after the user chose the type of the 1-based index.
    QString nameForType(const QString &currentName, int typeIndex) const;

private:
    QList<Entry> m_entries;
    QString m_fileName;
    int m_typeIndex = 1;
};
