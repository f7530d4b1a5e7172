/*
 * Builds one grouped sum statement from the grouping and the optional month, and a detail
 * statement that selects one group within the same month bounds. The status placeholder is bound
 * first, then the month bounds, then the group value. periodLabel and totalsLine format the
 * heading and the total line.
 */
#include "MonthlyStatistics.h"

#include "core/receipts/Receipt.h"
#include "core/store/StoreDialect.h"

namespace
{

const QString AllRecords = QStringLiteral("全部记录");

} // namespace

MonthlyStatistics::MonthlyStatistics(Grouping grouping, std::optional<QDate> month)
    : m_grouping(grouping), m_month(month)
{
}

QString MonthlyStatistics::groupHeading(Grouping grouping)
{
    return grouping == Grouping::ByItem ? QStringLiteral("收款事由") : QStringLiteral("客户名称");
}

QString MonthlyStatistics::periodLabel() const
{
    if (!m_month)
        return AllRecords;
    // The year and month are written unpadded.
    return QStringLiteral("%1年%2月").arg(m_month->year()).arg(m_month->month());
}

QString MonthlyStatistics::totalsLine(const QString &periodLabel, Money::Fen total)
{
    return periodLabel + QStringLiteral("金额总计：") + Money::text(total);
}

const char *MonthlyStatistics::groupColumn() const
{
    // The returned name is spliced into statement text, so only these two fixed column names can
    // ever appear there.
    return m_grouping == Grouping::ByItem ? "Nitems" : "name";
}

// A range on the stored date text, so that the date index serves it.
QString MonthlyStatistics::monthCondition() const
{
    return m_month ? QStringLiteral("Ndate >= ? and Ndate < ?") : QString();
}

QVariantList MonthlyStatistics::monthValues() const
{
    if (!m_month)
        return {};
    // A half-open range from the first of the month to the first of the next. addMonths carries
    // over the year, so December ends at January of the next year. The times are zero so the range
    // compares as text against the stored dates.
    const QDate first(m_month->year(), m_month->month(), 1);
    const QString format = QStringLiteral("yyyy-MM-dd 00:00:00");
    return {first.toString(format), first.addMonths(1).toString(format)};
}

std::optional<MonthlyStatistics::Result> MonthlyStatistics::run() const
{
    const QString column = QLatin1String(groupColumn());
    // Voided receipts are cancelled: their groups stay, with nothing counted for them.
    QString statement =
        QStringLiteral("select %1, %2 from NewReceipt")
            .arg(column,
                 Money::sumInFen(QStringLiteral("case when standby1 = ? then 0 else money end")));
    // The month placeholders come after the status placeholder in the select list, matching the
    // value order bound below.
    if (m_month)
        statement += QStringLiteral(" where ") + monthCondition();
    statement +=
        QStringLiteral(" group by %1 order by %2").arg(column, StoreDialect::inByteOrder(column));
    StoreConnection store;
    if (!store.isOpen())
        return std::nullopt;
    StoreCursor cursor =
        store.query(statement, QVariantList{ReceiptStatus::VoidedValue} + monthValues());
    if (!cursor.isValid())
        return std::nullopt;
    Result result;
    while (cursor.next()) {
        // The subtotals are whole fen, so the total adds up exactly.
        const Money::Fen subtotal = cursor.integer(1);
        result.total += subtotal;
        result.groups.push_back({cursor.text(0), Money::text(subtotal)});
    }
    return result;
}

BoundStatement MonthlyStatistics::detailStatement(const QString &groupValue) const
{
    QString statement = QStringLiteral("select * from NewReceipt where ");
    if (m_month)
        statement += monthCondition() + QStringLiteral(" and ");
    // The month values come first in the list, ahead of the group value, matching the order of the
    // placeholders.
    statement += QLatin1String(groupColumn()) + QStringLiteral(" = ? order by id");
    QVariantList values = monthValues();
    values << groupValue;
    return {statement, values};
}
