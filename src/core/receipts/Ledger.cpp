/*
 * Keeps the receipt list and its summary in step with the store. A fill reads the summary and the
 * rows in one transaction. Each later change is made in the store first, and the list and the
 * total change only when it succeeds. m_total is the sum in fen of the rows shown that are not
 * voided, and it is adjusted by each row's counted amount before and after a change.
 */
#include "Ledger.h"

#include "LedgerRows.h"
#include "ReceiptStore.h"
#include "core/base/TextNumber.h"
#include "core/base/WorkThread.h"
#include "core/store/StoreConnection.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace
{

QString startOf(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
}

QString andWhere(const QString &condition, const QString &more)
{
    return condition.isEmpty() ? more : QStringLiteral("(%1) and %2").arg(condition, more);
}

struct Summary {
    int receipts = 0;
    Money::Fen total = 0;
};

// The count of the receipts and the sum of the amounts of those not voided.
std::optional<Summary> readSummary(StoreConnection &store, const BoundStatement &condition)
{
    // One query: count(*) and the sum over every matching row, and a subquery summing the matching
    // voided rows. The values follow the order of the placeholders in the text: the condition's
    // for the subquery, the voided status, then the condition's again for the outer where.
    StoreCursor cursor = store.query(
        QStringLiteral("select count(*), %1, (select %1 from NewReceipt where %2) from NewReceipt")
                .arg(Money::sumInFen(QStringLiteral("money")),
                     andWhere(condition.statement, QStringLiteral("standby1 = ?"))) +
            whereClause(condition.statement),
        condition.values + QVariantList{ReceiptStatus::VoidedValue} + condition.values);
    if (!cursor.next())
        return std::nullopt;
    // The total counts every matching row except voided ones: all minus voided.
    return Summary{int(cursor.integer(0)), cursor.integer(1) - cursor.integer(2)};
}

} // namespace

const QList<Ledger::ColumnSpec> &Ledger::columns()
{
    static const QList<ColumnSpec> all = {
        {QStringLiteral("序号"), 36, Qt::AlignLeft},
        {QStringLiteral("收据编号"), 67, Qt::AlignLeft},
        {QStringLiteral("开票日期"), 93, Qt::AlignLeft},
        {QStringLiteral("缴款单位或个人"), 103, Qt::AlignLeft},
        {QStringLiteral("款项内容"), 107, Qt::AlignLeft},
        {QStringLiteral("收款方式"), 60, Qt::AlignLeft},
        {QStringLiteral("总金额"), 72, Qt::AlignRight},
        {QStringLiteral("收款单位"), 67, Qt::AlignLeft},
        {QStringLiteral("收款人"), 57, Qt::AlignLeft},
        {QStringLiteral("备注"), 67, Qt::AlignLeft},
        {QStringLiteral("状态"), 50, Qt::AlignLeft},
    };
    return all;
}

QList<int> Ledger::columnWidths(const QFontMetrics &metrics, int available)
{
    // The widths above were made for a dialog font of about six pixels a letter (Tahoma 9 point
    // on a 96 dpi screen). They are scaled together to fill the list's width, so that every
    // column shows without scrolling; the columns that must always be read whole are then
    // widened to their widest texts, and the others give up that room in proportion.
    constexpr int CellPadding = 12;
    const struct {
        Column column;
        QString widest;
    } wholeTexts[] = {
        {Id, QStringLiteral("0000000")},
        {Number, QStringLiteral("00000000000")},
        {Date, QStringLiteral("0000-00-00 00:00:00")},
        {Amount, QStringLiteral("-999999999999.99")},
    };
    // The specified widths sum to 779. At 779 pixels each column keeps its width.
    int specified = 0;
    for (const ColumnSpec &spec : columns())
        specified += spec.width;
    QList<double> widths;
    for (const ColumnSpec &spec : columns())
        widths << spec.width * double(available) / specified;
    double widened = 0;
    double others = available;
    for (const auto &text : wholeTexts) {
        // If Id, Number, Date and Amount need 50, 70, 120 and 100 pixels at 779, they widen by 14,
        // 3, 27 and 28, 72 in all. The other columns had 779 - 268 = 511, so each is scaled by
        // (511 - 72) / 511, about 0.86.
        const double needed = metrics.horizontalAdvance(text.widest) + CellPadding;
        others -= widths[text.column];
        widened += std::max(0.0, needed - widths[text.column]);
        widths[text.column] = std::max(widths[text.column], needed);
    }
    // When the widened columns take all the room, the other columns get zero width.
    const double othersFactor = others > 0 ? std::max(0.0, others - widened) / others : 0;
    QList<int> result;
    for (int column = 0; column < ColumnCount; ++column) {
        const bool whole =
            std::any_of(std::begin(wholeTexts), std::end(wholeTexts),
                        [column](const auto &text) { return text.column == column; });
        // Flooring can leave a few pixels of the width unused.
        result << int(std::floor(whole ? widths[column] : widths[column] * othersFactor));
    }
    return result;
}

const QStringList &Ledger::rangeNames()
{
    static const QStringList names = {QStringLiteral("所有记录"), QStringLiteral("最近20条记录"),
                                      QStringLiteral("最近一个月记录"),
                                      QStringLiteral("当前月记录"), QStringLiteral("当天记录")};
    return names;
}

QString Ledger::summaryFor(int receipts, Money::Fen total)
{
    // %.2d pads the count to two digits: 5 receipts show as "05".
    return QString::asprintf(" 统计:  汇总单据: %.2d张    汇总金额: ", receipts) +
           Money::text(total) + QStringLiteral("元");
}

// The last-month range begins as many days back as the previous month has: on the 15th, after a
// 30-day month, it begins on the 15th of that month.
Ledger::Ledger(LedgerRows *rows, const QDate &today, QObject *parent)
    : QObject(parent), m_rows(rows), m_today(today),
      m_rangeStart(today.addDays(-today.addMonths(-1).daysInMonth()))
{
}

BoundStatement Ledger::rangeCondition(int range) const
{
    const QString dates = QStringLiteral("Ndate >= ? and Ndate < ?");
    const QDate monthStart(m_today.year(), m_today.month(), 1);
    // Ndate is compared as "yyyy-MM-dd HH:mm:ss" text, which sorts like time. Each end is the
    // start of the following day and is left out, so the whole of today is included.
    switch (range) {
    case Latest20:
        return {QStringLiteral("id in (select id from NewReceipt order by id desc limit 20)"), {}};
    case LastMonth:
        return {dates, {startOf(m_rangeStart), startOf(m_today.addDays(1))}};
    case CurrentMonth:
        return {dates, {startOf(monthStart), startOf(monthStart.addMonths(1))}};
    case Today:
        return {dates, {startOf(m_today), startOf(m_today.addDays(1))}};
    // Every other range, all records included, gets an empty condition, which selects every
    // receipt.
    default:
        return {};
    }
}

bool Ledger::FillLedger(int range)
{
    return fillFrom(rangeCondition(range));
}

bool Ledger::fillFrom(const BoundStatement &condition)
{
    StoreConnection store;
    // One snapshot of the store for the summary and the rows.
    if (!store.transaction())
        return false;
    const std::optional<Summary> summary = readSummary(store, condition);
    // m_total is set only after both reads succeed; a failed fill leaves the previous total.
    if (!summary || !m_rows->fill(store, condition, summary->receipts))
        return false;
    m_total = summary->total;
    UpdateLedgerSummary();
    return true;
}

void Ledger::UpdateLedgerSummary()
{
    // The count comes from the rows the list holds.
    m_summary = summaryFor(m_rows->rowCount(), m_total);
    emit summaryChanged(m_summary);
}

int Ledger::appendReceipt(qint64 id, const Receipt &receipt)
{
    // A new receipt's row holds its id, the receipt's texts and the normal status.
    const int row = m_rows->appendRow(QStringList{QString::number(id)} + receipt.texts() +
                                      QStringList{ReceiptStatus::NormalText});
    m_total += countedAmount(row);
    return row;
}

std::optional<Ledger::Modified> Ledger::modifyReceipt(const QString &userName, const QString &id,
                                                      const Receipt &receipt,
                                                      const StoredSettings &defaults)
{
    const int row = rowOfId(id);
    // What the summary counted for the row, read before the store changes.
    const Money::Fen counted = row >= 0 ? countedAmount(row) : 0;
    const std::optional<ReceiptStore::Updated> updated = WorkThread::runAndWait(
        [&] { return ReceiptStore::UpdateReceipt(userName, id, receipt, defaults); });
    if (!updated)
        return std::nullopt;
    if (!updated->found)
        return Modified{};
    if (row >= 0) {
        const QStringList texts = receipt.texts();
        // receipt.texts() begins at the Number column, hence the offset. Only Date to Remark are
        // rewritten; Number and Status stay.
        for (int column = Date; column <= Remark; ++column)
            m_rows->setText(row, column, texts[column - Number]);
        // Only the difference is added: an amount changed from 100 to 150 yuan adds 5000 fen.
        m_total += countedAmount(row) - counted;
    }
    return Modified{true, row, updated->nextNumber};
}

QString Ledger::idOf(int row) const
{
    return QString::number(m_rows->idAt(row));
}

int Ledger::rowOfId(const QString &id) const
{
    return m_rows->rowOfId(TextNumber::toInt64(id));
}

QStringList Ledger::deleteRows(const QString &userName, const QList<int> &rows)
{
    QList<int> lastFirst = rows;
    // Removed from the highest row down, so each removal leaves the rows still to remove where
    // they were: rows 5 then 2.
    std::sort(lastFirst.begin(), lastFirst.end(), std::greater<>());
    QStringList ids;
    QList<Money::Fen> counted;
    for (int row : lastFirst) {
        ids << idOf(row);
        counted << countedAmount(row);
    }
    const int deleted = ReceiptStore::deleteReceipts(userName, ids);
    // The first deleted ids of that order are taken as the ones the store deleted, and only their
    // rows and amounts are removed.
    for (int i = 0; i < deleted; ++i) {
        m_total -= counted[i];
        m_rows->removeRowAt(lastFirst[i]);
    }
    return ids.mid(0, deleted);
}

bool Ledger::toggleVoid(const QString &userName, int row)
{
    const bool voiding = m_rows->text(row, Status) == ReceiptStatus::NormalText;
    if (!ReceiptStore::setStatus(userName, idOf(row),
                                 voiding ? ReceiptStatus::VoidedValue : ReceiptStatus::NormalValue))
        return false;
    // The row's counted amount is taken out under the old status and put back under the new one:
    // voiding takes its amount away, unvoiding adds it back.
    m_total -= countedAmount(row);
    m_rows->setText(row, Status, voiding ? ReceiptStatus::VoidedText : ReceiptStatus::NormalText);
    m_total += countedAmount(row);
    return true;
}

Money::Fen Ledger::countedAmount(int row) const
{
    if (m_rows->text(row, Status) == ReceiptStatus::VoidedText)
        return 0;
    // An amount that does not parse counts as zero.
    return Money::fromText(m_rows->text(row, Amount)).value_or(0);
}
