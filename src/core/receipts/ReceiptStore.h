#pragma once

#include "Receipt.h"

#include "core/settings/StoredSettings.h"

#include <QStringList>

#include <optional>

// The statements on table NewReceipt. Each opens its own connection and reports its own
// failures. Every change is recorded in the operation log under the user's name, in the same
// transaction: a change the log cannot record is not made.
namespace ReceiptStore
{

struct Inserted {
    qint64 id = 0;
    QString number;     // the number stored with the receipt
    QString nextNumber; // the store's next number after it
    // Not empty when the typed number is held by a stored receipt ("2026-12-01 张三"): nothing
    // was stored.
    QString numberHeldBy;
};

// Stores a new, normal receipt together with the form defaults it leaves for the next one, the
// number after the stored one among them: both or neither, while the settings row is held, so
// that a store shared by several machines gives each number once. A receipt whose number is
// `givenNumber`, the store's next number when its form was begun, takes the store's next number
// as it is now (or the first after it that no receipt holds); a number typed over is stored as
// typed unless a receipt holds it. The next number never goes back: it moves past a typed number
// only when that is further.
std::optional<Inserted> InsertReceipt(const QString &userName, Receipt receipt,
                                      StoredSettings defaults, const QString &givenNumber);
// A stored receipt, as a correction opens it.
struct Stored {
    bool read = false;  // false: the store could not be read
    bool found = false; // false: no receipt has the id
    Receipt receipt;
};
Stored readReceipt(qint64 id);
struct Updated {
    bool found = false; // false: no receipt has the id (deleted meanwhile), nothing was stored
    QString nextNumber; // the store's next number, as other machines may have moved it
};
// Changes every field of the receipt but its number and its status, together with the form's
// choices among the defaults; the store's next number stays as it is. Nothing when the store
// refused.
std::optional<Updated> UpdateReceipt(const QString &userName, const QString &id,
                                     const Receipt &receipt, const StoredSettings &defaults);
// Deletes receipts one by one, each with its log row, stopping at the first failure; returns how
// many were deleted (a receipt deleted meanwhile counts as deleted).
int deleteReceipts(const QString &userName, const QStringList &ids);
// False also when no receipt has the id.
bool setStatus(const QString &userName, const QString &id, const QString &status);
// Records that the receipts were printed (or written into a PDF), one log row each.
bool recordPrinted(const QString &userName, const QList<qint64> &ids);
// The number of every stored receipt, in the order of their ids; nothing when the store cannot
// be read.
std::optional<QStringList> receiptNumbers();

} // namespace ReceiptStore
