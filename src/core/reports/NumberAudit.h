#pragma once

#include <QDate>
#include <QStringList>

#include <optional>
#include <vector>

// The receipt-number audit of a period, over the receipts dated within it. Numbers are taken in
// runs of the same prefix and the same count of trailing digits ("0000001" and "0000002", not
// "001"); within each run it finds the numbers missing between the lowest and the highest (and
// held by no receipt of another period; below the run's lowest number down to the first number
// the ledger issued, when the log saw it saved; above the highest, the numbers a restore moved
// out), with the operation log's word on each (who deleted it and when, the restore that left it
// in the replaced ledger and where that is, or "无记录"), numbers used more than once, voided
// receipts, and receipts dated before the receipt numbered just below them.
namespace NumberAudit
{

enum Column { Number, Finding, Detail, Date, ColumnCount };
const QStringList &headings();

inline const QString Missing = QStringLiteral("缺号");
inline const QString Doubled = QStringLiteral("重号");
inline const QString Voided = QStringLiteral("作废");
inline const QString DateBackwards = QStringLiteral("日期倒序");
inline const QString NoRecord = QStringLiteral("无记录");

// Missing numbers listed one by one in a run; more are summed up in one row.
constexpr int MostMissingListed = 1000;

// One row per finding, run by run in number order; nothing when the store cannot be read.
std::optional<std::vector<QStringList>> findings(const QDate &firstDay, const QDate &lastDay);

} // namespace NumberAudit
