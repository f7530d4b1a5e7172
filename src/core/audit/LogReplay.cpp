/*
 * Compares the operation log with the NewReceipt table in one query and turns each disagreement
 * into one sentence. replayStatement pairs the newest log row of each receipt id with that
 * receipt's row. differenceOf reads each joined row by fixed positions: 0 id, 1 logged number, 2
 * action, 3 logged fields, 4 whether the receipt exists, then the receipt's columns from 5 on in
 * namedColumns order. firstDifference names the first column whose text differs. differences
 * gathers the sentences and gives nothing when the query fails.
 */
#include "LogReplay.h"

#include "OperationLog.h"

#include "core/store/StoreConnection.h"
#include "core/store/StoreSchema.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// The receipt's columns from NO to standby1, and what the clerk calls them.
const QList<std::pair<QString, QString>> &namedColumns()
{
    // The order here sets the positions of the receipt columns in replayStatement's result, from 5
    // on.
    static const QList<std::pair<QString, QString>> columns = {
        {QStringLiteral("NO"), QStringLiteral("编号")},
        {QStringLiteral("Ndate"), QStringLiteral("日期")},
        {QStringLiteral("name"), QStringLiteral("缴款单位或个人")},
        {QStringLiteral("Nitems"), QStringLiteral("款项内容")},
        {QStringLiteral("payMoudle"), QStringLiteral("收款方式")},
        {QStringLiteral("money"), QStringLiteral("金额")},
        {QStringLiteral("company"), QStringLiteral("收款单位")},
        {QStringLiteral("Naccountant"), QStringLiteral("收款人")},
        {QStringLiteral("remark"), QStringLiteral("备注")},
        {QStringLiteral("standby1"), QStringLiteral("状态")},
    };
    return columns;
}

// The newest log row of each receipt beside the receipt itself, whichever of the two is
// missing; receipts are numbered from the first one the log saw.
QString replayStatement()
{
    QStringList receiptColumns;
    for (const auto &[column, label] : namedColumns())
        receiptColumns << QStringLiteral("r.") + column;
    // Older log rows of a receipt match no receipt, because the join also needs newest = 1, and
    // the where clause drops them. A receipt with no log row is kept only from the lowest receipt
    // id of a save on: with saves starting at id 40, a bare receipt 12 is skipped and a bare
    // receipt 41 is reported. With no save row the minimum is null and no bare receipt is kept.
    return QStringLiteral(
               "select coalesce(r.id, l.receiptId), l.receiptNo, l.action, l.fieldsAfter,"
               " r.id is not null, %1"
               " from (select receiptId, receiptNo, action, fieldsAfter,"
               " row_number() over (partition by receiptId order by id desc) as newest"
               " from OperationLog where receiptId is not null) l"
               " full outer join NewReceipt r on r.id = l.receiptId and l.newest = 1"
               " where (l.newest = 1 or l.newest is null)"
               " and (l.receiptId is not null or r.id >= (select min(receiptId) from OperationLog"
               " where action = 'save'))"
               " order by 1")
        .arg(receiptColumns.join(QStringLiteral(", ")));
}

// The first field that differs, named: "金额与记录不符：记录 300.00，账本 3000.00".
QString firstDifference(const QString &logged, const QStringList &stored)
{
    // Text that does not parse gives an empty object, so every logged field reads as empty.
    const QJsonObject fields = QJsonDocument::fromJson(logged.toUtf8()).object();
    const auto shown = [](const QString &value) {
        return value.isEmpty() ? QStringLiteral("（空）") : value;
    };
    for (int column = 0; column < namedColumns().size(); ++column) {
        const QString was = fields.value(namedColumns()[column].first).toString();
        // The same column index picks the logged field's name and the stored text, so both must
        // follow namedColumns.
        if (was != stored.value(column))
            return QStringLiteral("%1与记录不符：记录 %2，账本 %3")
                .arg(namedColumns()[column].second, shown(was), shown(stored.value(column)));
    }
    // Reached when every named column matches but the two JSON texts still differ as a whole.
    return QStringLiteral("与记录不符");
}

std::optional<QString> differenceOf(const StoreCursor &row)
{
    const QString action = row.text(2);
    const bool logged = !action.isEmpty();
    const bool stored = row.value(4).toBool();
    QStringList values;
    for (int column = 0; column < namedColumns().size(); ++column)
        values << row.text(5 + column);
    // A receipt missing from the ledger has only the number its log row carries.
    const QString number = stored ? values.first() : row.text(1);
    if (!logged)
        return QStringLiteral("收据 %1 在账本中，记录中没有保存它").arg(number);
    // A deleted receipt agrees with the log only when it is gone.
    if (action == LogAction::Delete)
        return stored ? std::optional(
                            QStringLiteral("收据 %1 在记录中已删除，却仍在账本中").arg(number))
                      : std::nullopt;
    if (!stored)
        return QStringLiteral("收据 %1 不在账本中，记录中没有删除它").arg(number);
    const QString logFields = row.text(3);
    // The stored values are rebuilt into log text the same way the log writes it, so equal fields
    // give identical text.
    if (logFields == OperationLog::receiptFields(values))
        return std::nullopt;
    return QStringLiteral("收据 %1 的").arg(number) + firstDifference(logFields, values);
}

} // namespace

namespace LogReplay
{

std::optional<QStringList> differences(StoreConnection &store)
{
    StoreCursor rows = store.query(replayStatement());
    if (!rows.isValid())
        return std::nullopt;
    QStringList found;
    while (rows.next()) {
        if (const std::optional<QString> difference = differenceOf(rows))
            found << *difference;
    }
    return found;
}

} // namespace LogReplay
