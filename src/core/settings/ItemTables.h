#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The five lists behind the combo boxes of the receipt form, in the order of their categories.
namespace ItemTables
{

enum List { ReceiptItems, Payers, Payees, PayModules, Companies, ListCount };

struct Category {
    QString table;
    QString name;
};
const Category &category(List list);

// The entries of a list in the table's order; nothing when the store cannot be read.
std::optional<QStringList> readItems(List list);
bool addItem(List list, const QString &text);
// Changes, or deletes, every entry with the old text.
bool changeItem(List list, const QString &oldText, const QString &newText);
bool deleteItem(List list, const QString &text);

} // namespace ItemTables
