#pragma once

#include <QStringList>

#include <optional>

class StoreConnection;

// Replays the operation log against the receipts: every receipt the log names must hold the
// fields of its newest row (gone, when that row deletes it), and every receipt saved since the
// log began must have a row. What a direct change of the ledger (an editor, SQL) leaves behind:
// "收据 0000012 的金额与记录不符：记录 300.00，账本 3000.00".
namespace LogReplay
{

// One sentence per receipt that does not agree with the log, by receipt id; nothing when the
// store could not be read.
std::optional<QStringList> differences(StoreConnection &store);

} // namespace LogReplay
