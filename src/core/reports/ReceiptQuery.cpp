/*
 * Turns the query window's filters into one where-clause on receipt rows, joined with "and", and
 * the values for its "?" placeholders. Conditions::add appends a text and its value together, so
 * the order in which conditions are added is also the order in which values bind. When either
 * amount bound is not a whole number, no condition is produced at all.
 */
#include "ReceiptQuery.h"

#include "core/receipts/Receipt.h"

#include <QRegularExpression>
#include <QStringList>

namespace
{

// Keeps each placeholder's value at the same position as its text, so the values list lines up
// with the "?" marks read left to right.
struct Conditions {
    QStringList texts;
    QVariantList values;

    void add(const QString &condition, const QVariant &value)
    {
        texts << condition;
        values << value;
    }
};

void addTextFilter(Conditions &conditions, const char *column, const QString &value)
{
    // Even "all" needs a non-null field: rows with a null in a filtered column are never selected.
    if (value == ReceiptQuery::AnyValue)
        conditions.texts << QStringLiteral("%1 is not null").arg(QLatin1String(column));
    else
        conditions.add(QStringLiteral("%1 = ?").arg(QLatin1String(column)), value);
}

// An empty bound counts as no bound, like "无限".
std::optional<std::optional<double>> amountBound(const QString &text)
{
    // The outer optional tells a bad bound from a good one, and the inner one tells a number from
    // no bound. For example, "100" gives 100.0, "无限" or "" gives an empty inner value, and "12.5"
    // gives nothing.
    if (text.isEmpty() || text == ReceiptQuery::Unlimited)
        return std::optional<double>();
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]+$"));
    if (!wholeNumber.match(text).hasMatch())
        return std::nullopt;
    return std::optional<double>(text.toDouble());
}

} // namespace

std::optional<BoundStatement> ReceiptQuery::condition() const
{
    const auto lowest = amountBound(lowestAmount);
    const auto highest = amountBound(highestAmount);
    // One unreadable bound rejects the whole query rather than dropping just that bound.
    if (!lowest || !highest)
        return std::nullopt;
    Conditions conditions;
    addTextFilter(conditions, "NO", number);
    if (dateFilter) {
        // Stored dates are texts "yyyy-MM-dd hh:mm:ss", which compare in date order.
        conditions.add(QStringLiteral("Ndate >= ?"),
                       firstDay.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        conditions.add(QStringLiteral("Ndate <= ?"),
                       lastDay.toString(QStringLiteral("yyyy-MM-dd 23:59:59")));
    }
    addTextFilter(conditions, "name", payer);
    addTextFilter(conditions, "Nitems", items);
    addTextFilter(conditions, "payMoudle", payModule);
    // Added whatever the bounds are, so a receipt with no amount is never listed.
    conditions.texts << QStringLiteral("money is not null");
    if (*lowest)
        conditions.add(QStringLiteral("money >= ?"), **lowest);
    if (*highest)
        conditions.add(QStringLiteral("money <= ?"), **highest);
    addTextFilter(conditions, "company", company);
    addTextFilter(conditions, "Naccountant", payee);
    addTextFilter(conditions, "remark", remark);
    // "All statuses" still leaves out rows whose status is null.
    if (status == NormalOnly)
        conditions.add(QStringLiteral("standby1 = ?"), ReceiptStatus::NormalValue);
    else if (status == VoidedOnly)
        conditions.add(QStringLiteral("standby1 = ?"), ReceiptStatus::VoidedValue);
    else
        conditions.texts << QStringLiteral("standby1 is not null");
    return BoundStatement{conditions.texts.join(QStringLiteral(" and ")), conditions.values};
}
