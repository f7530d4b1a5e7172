#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The five lists behind the combo boxes of the receipt form.
namespace ItemTables
{

inline const QString ReceiptItems = QStringLiteral("NReceitems");
inline const QString Payers = QStringLiteral("RECEIVE_ITEMS");
inline const QString Payees = QStringLiteral("NPEOPLE");
inline const QString PayModules = QStringLiteral("PAY_MODULE_ITEMS");
inline const QString Companies = QStringLiteral("COMPANY_ITEMS");

// The entries of a list in the table's order; nothing when the store cannot be read.
std::optional<QStringList> readItems(const QString &table);

} // namespace ItemTables
