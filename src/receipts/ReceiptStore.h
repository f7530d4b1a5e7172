#pragma once

#include "Receipt.h"

#include <QStringList>

#include <optional>

// The statements on table NewReceipt. Each opens its own connection and reports its own
// failures.
namespace ReceiptStore
{

// Stores a new, normal receipt and returns the id the store gave it.
std::optional<qint64> InsertReceipt(const Receipt &receipt);
// Changes every field of the receipt but its number and its status.
bool UpdateReceipt(const QString &id, const Receipt &receipt);
// Deletes receipts one by one, stopping at the first failure; returns how many were deleted.
int deleteReceipts(const QStringList &ids);
bool setStatus(const QString &id, const QString &status);

} // namespace ReceiptStore
