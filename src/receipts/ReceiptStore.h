#pragma once

#include "Receipt.h"

struct StoredSettings;

#include <QStringList>

#include <optional>

// The statements on table NewReceipt. Each opens its own connection and reports its own
// failures.
namespace ReceiptStore
{

// Stores a new, normal receipt together with the form defaults it leaves for the next one (the
// next number among them), both or neither, and returns the id the store gave the receipt.
std::optional<qint64> InsertReceipt(const Receipt &receipt, const StoredSettings &defaults);
// Changes every field of the receipt but its number and its status, together with the defaults.
bool UpdateReceipt(const QString &id, const Receipt &receipt, const StoredSettings &defaults);
// Deletes receipts one by one, stopping at the first failure; returns how many were deleted.
int deleteReceipts(const QStringList &ids);
bool setStatus(const QString &id, const QString &status);
// The number of every stored receipt, in the order of their ids; nothing when the store cannot
// be read.
std::optional<QStringList> receiptNumbers();

} // namespace ReceiptStore
