#pragma once

#include "core/base/WorkProgress.h"
#include "core/receipts/Money.h"

#include <QString>

class SortableRows;

// Writes a list into a new .xlsx workbook with one sheet "sheet1": bold headings, the amount
// column as numbers and every other cell as text, columns as wide as their longest text.
namespace SheetExport
{

// The ledger: headings in row 1 (22 points high), the rows from row 2. False also when the work
// was cancelled; the file is then incomplete.
bool writeLedger(const QString &path, const SortableRows &list, int amountColumn,
                 WorkProgress &progress = WorkProgress::unwatched());

// The statistics: the title "<period>分类统计 " in B1, "金额总计" in C1 and the total as text in
// D1 (row 1 is 36 points high); headings in row 2 (22 points high), the rows from row 3.
bool writeStatistics(const QString &path, const SortableRows &list, int amountColumn,
                     const QString &periodLabel, Money::Fen total);

// How wide a text is in a sheet's column units: a CJK character counts two.
int textUnits(const QString &text);

} // namespace SheetExport
