/*
 * Keeps the ledger table's rows in step with the receipt store. It loads a chosen range of
 * receipts into the row model and summarises the count and the total of unvoided amounts. It also
 * colours voided rows red. Deleting and voiding write to the store first and change the model only
 * after that succeeds. The summary text is emitted through summaryChanged each time it is set, and
 * column widths are scaled from a reference font to the screen's font.
 */
#include "Ledger.h"

#include "ReceiptStore.h"
#include "data/StoreConnection.h"
#include "data/TextNumber.h"
#include "reports/SortListModel.h"

#include <QColor>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{

const QColor VoidedColour(255, 0, 0);
const QColor NormalColour(0, 0, 0);

// An unknown stored value gives empty text, so such a row is neither coloured red nor left out of
// the total.
QString statusText(const QString &stored)
{
    if (stored == ReceiptStatus::NormalValue)
        return ReceiptStatus::NormalText;
    if (stored == ReceiptStatus::VoidedValue)
        return ReceiptStatus::VoidedText;
    return QString();
}

QString startOf(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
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

QList<int> Ledger::columnWidths(const QFontMetrics &metrics)
{
    // The widths above were made for a dialog font of about six pixels a letter (Tahoma 9 point
    // on a 96 dpi screen). They grow with the letters of this screen's font, and at least as
    // far as the widest texts of the columns that must always be read whole need.
    constexpr double ReferenceLetterWidth = 6.0;
    constexpr int CellPadding = 12;
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // For example, letters averaging 7.5 pixels give a ratio of 1.25, so the 36-pixel column
    // becomes 45.
    double ratio =
        metrics.horizontalAdvance(letters) / double(letters.size()) / ReferenceLetterWidth;
    const struct {
        Column column;
        QString widest;
    } wholeTexts[] = {
        {Id, QStringLiteral("0000000")},
        {Date, QStringLiteral("0000-00-00 00:00:00")},
        {Amount, QStringLiteral("-00000000000.00")},
    };
    // One ratio scales every column. If the date text measures 130 pixels, 142 with padding over
    // 93 gives about 1.53, and every column grows by that.
    for (const auto &text : wholeTexts)
        ratio = std::max(ratio, (metrics.horizontalAdvance(text.widest) + CellPadding) /
                                    double(columns()[text.column].width));
    QList<int> widths;
    for (const ColumnSpec &spec : columns())
        widths << int(std::ceil(spec.width * ratio));
    return widths;
}

const QStringList &Ledger::rangeNames()
{
    static const QStringList names = {QStringLiteral("所有记录"), QStringLiteral("最近20条记录"),
                                      QStringLiteral("最近一个月记录"),
                                      QStringLiteral("当前月记录"), QStringLiteral("当天记录")};
    return names;
}

QString Ledger::summaryFor(int receipts, double total)
{
    // %.2d prints at least two digits, so 5 receipts show as 05 and 123 as 123. The total always
    // has two decimals.
    return QString::asprintf(" 统计:  汇总单据: %.2d张    汇总金额: %.2f元", receipts, total);
}

// The last-month range starts as many days back as the month before today has. It is fixed from
// the day given here for the ledger's whole life.
Ledger::Ledger(SortListModel *rows, const QDate &today, QObject *parent)
    : QObject(parent), m_rows(rows), m_today(today),
      m_rangeStart(today.addDays(-today.addMonths(-1).daysInMonth()))
{
}

BoundStatement Ledger::rangeQuery(int range) const
{
    const QString where = QStringLiteral("select * from NewReceipt where Ndate >= ? and Ndate < ?"
                                         " order by id");
    const QDate monthStart(m_today.year(), m_today.month(), 1);
    switch (range) {
    // The inner select takes the newest 20 by id, and the outer one puts them oldest first.
    case Latest20:
        return {QStringLiteral("select * from (select * from NewReceipt order by id desc"
                               " limit 20) order by id asc"),
                {}};
    case LastMonth:
        // Each range is half-open, from midnight of its first day up to midnight after its last,
        // so the whole of today is included.
        return {where, {startOf(m_rangeStart), startOf(m_today.addDays(1))}};
    case CurrentMonth:
        return {where, {startOf(monthStart), startOf(monthStart.addMonths(1))}};
    case Today:
        return {where, {startOf(m_today), startOf(m_today.addDays(1))}};
    default:
        // All records, and any unknown range index, read the whole table without an order clause.
        return {QStringLiteral("select * from NewReceipt"), {}};
    }
}

bool Ledger::FillLedger(int range)
{
    return fillFrom(rangeQuery(range));
}

bool Ledger::fillFrom(const BoundStatement &query)
{
    StoreConnection store;
    // When the store is closed or the query fails, the model and summary keep their previous
    // contents.
    if (!store.isOpen())
        return false;
    StoreCursor cursor = store.query(query.statement, query.values);
    if (!cursor.isValid())
        return false;
    std::vector<SortListModel::Row> rows;
    double total = 0;
    while (cursor.next()) {
        QStringList texts;
        texts.reserve(ColumnCount);
        for (int column = Id; column < Status; ++column)
            texts << cursor.text(column);
        texts << statusText(cursor.text(Status));
        if (texts[Status] != ReceiptStatus::VoidedText)
            total += TextNumber::toDouble(texts[Amount]);
        // Each row's item value is its load position, counting from 0.
        rows.push_back({std::move(texts), qint64(rows.size())});
    }
    const int count = int(rows.size());
    m_rows->setRows(std::move(rows));
    setSummary(count, total);
    RefreshStatusColours();
    return true;
}

void Ledger::UpdateLedgerSummary()
{
    double total = 0;
    const int count = m_rows->rowCount();
    for (int row = 0; row < count; ++row) {
        if (m_rows->text(row, Status) != ReceiptStatus::VoidedText)
            total += TextNumber::toDouble(m_rows->text(row, Amount));
    }
    setSummary(count, total);
}

void Ledger::RefreshStatusColours()
{
    std::vector<QColor> colours(size_t(m_rows->rowCount()));
    for (size_t row = 0; row < colours.size(); ++row) {
        const bool voided = m_rows->text(int(row), Status) == ReceiptStatus::VoidedText;
        colours[row] = voided ? VoidedColour : NormalColour;
    }
    m_rows->SetRowTextColours(colours);
}

int Ledger::appendReceipt(qint64 id, const Receipt &receipt)
{
    // A new row gets the normal status and an item value that no other row uses.
    const QStringList texts =
        QStringList{QString::number(id)} + receipt.texts() + QStringList{ReceiptStatus::NormalText};
    const int row = m_rows->insertRow(m_rows->rowCount(), texts, m_rows->unusedItemValue());
    RefreshStatusColours();
    return row;
}

void Ledger::rewriteRow(int row, const Receipt &receipt)
{
    const QStringList texts = receipt.texts();
    // The receipt's texts start at the Number column, which texts[column - Number] relies on.
    // Starting the loop at Date leaves Id, Number and Status untouched.
    for (int column = Date; column <= Remark; ++column)
        m_rows->setText(row, column, texts[column - Number]);
    RefreshStatusColours();
}

QString Ledger::idOf(int row) const
{
    return m_rows->text(row, Id);
}

int Ledger::rowOfId(const QString &id) const
{
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (m_rows->text(row, Id) == id)
            return row;
    }
    return -1;
}

QStringList Ledger::deleteRows(const QList<int> &rows)
{
    QList<int> lastFirst = rows;
    // Rows are removed last first, so each removal leaves the indexes still to be removed
    // unchanged.
    std::sort(lastFirst.begin(), lastFirst.end(), std::greater<>());
    QStringList ids;
    for (int row : lastFirst)
        ids << idOf(row);
    const int deleted = ReceiptStore::deleteReceipts(ids);
    // The count the store reports is taken as the first ids in this order; only those rows leave
    // the model and are returned.
    for (int i = 0; i < deleted; ++i)
        m_rows->removeRowAt(lastFirst[i]);
    if (deleted > 0)
        RefreshStatusColours();
    return ids.mid(0, deleted);
}

bool Ledger::toggleVoid(int row)
{
    // Any status but normal, including an unknown one, is switched back to normal.
    const bool voiding = m_rows->text(row, Status) == ReceiptStatus::NormalText;
    if (!ReceiptStore::setStatus(idOf(row),
                                 voiding ? ReceiptStatus::VoidedValue : ReceiptStatus::NormalValue))
        return false;
    // The row changes only after the store accepts the new status, and the summary is not
    // recomputed here.
    m_rows->setText(row, Status, voiding ? ReceiptStatus::VoidedText : ReceiptStatus::NormalText);
    m_rows->SetRowTextColour(row, voiding ? VoidedColour : NormalColour);
    return true;
}

void Ledger::setSummary(int receipts, double total)
{
    m_summary = summaryFor(receipts, total);
    emit summaryChanged(m_summary);
}
