#include "NumberAudit.h"

#include "core/audit/OperationLog.h"

#include "core/receipts/Receipt.h"
#include "core/store/StoreConnection.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace
{

struct Stored {
    qint64 value = 0;
    QString number;
    QString date;
    QString status;
};

// A run of numbers: prefix and count of digits.
using RunKey = std::pair<QString, int>;
using Runs = QMap<RunKey, std::vector<Stored>>;

struct ParsedNumber {
    RunKey run;
    qint64 value = 0;
};

ParsedNumber parsed(const QString &number)
{
    // At most 18 digits: longer numbers are no count the run could go through.
    static const QRegularExpression numbered(QStringLiteral("^(.*?)([0-9]{1,18})$"));
    const QRegularExpressionMatch parts = numbered.match(number);
    const QString digits = parts.captured(2);
    // A number without digits is a run of its own: only its doubles are found.
    const QString prefix = parts.hasMatch() ? parts.captured(1) : number;
    return {{prefix, int(digits.size())}, digits.toLongLong()};
}

std::optional<Runs> readRuns(StoreConnection &store, const QDate &firstDay, const QDate &lastDay)
{
    StoreCursor rows = store.query(
        QStringLiteral("select NO, Ndate, standby1 from NewReceipt where Ndate >= ? and Ndate < ?"
                       " order by id"),
        {firstDay.toString(Qt::ISODate), lastDay.addDays(1).toString(Qt::ISODate)});
    if (!rows.isValid())
        return std::nullopt;
    Runs runs;
    while (rows.next()) {
        const ParsedNumber number = parsed(rows.text(0));
        runs[number.run].push_back({number.value, rows.text(0), rows.text(1), rows.text(2)});
    }
    return runs;
}

// The number of the first receipt the log saw saved; empty when the log has none.
std::optional<QString> firstLoggedSave(StoreConnection &store)
{
    StoreCursor first = store.query(QStringLiteral("select receiptNo from OperationLog"
                                                   " where action = ? order by id limit 1"),
                                    {LogAction::Save});
    if (!first.isValid())
        return std::nullopt;
    return first.next() ? first.text(0) : QString();
}

// Who deleted the receipt of each number and when, by the log's newest word on it; read in one
// pass, as the log keeps no index of its own.
std::optional<QHash<QString, QString>> deletions(StoreConnection &store)
{
    StoreCursor deleted = store.query(QStringLiteral("select receiptNo, userName, loggedAt"
                                                     " from OperationLog where action = ?"
                                                     " order by id"),
                                      {LogAction::Delete});
    if (!deleted.isValid())
        return std::nullopt;
    QHash<QString, QString> byNumber;
    while (deleted.next())
        byNumber.insert(deleted.text(0),
                        QStringLiteral("%1 于 %2 删除").arg(deleted.text(1), deleted.text(2)));
    return byNumber;
}

// What the audit knows of the whole ledger: every stored number, who deleted which, the lowest
// number each run holds and the first number the ledger issued (by the log).
struct Ledgerwide {
    QSet<QString> stored;
    QHash<QString, QString> deleted;
    QHash<RunKey, qint64> lowestHeld;
    std::optional<ParsedNumber> firstIssued;

    Ledgerwide(const QStringList &numbers, QHash<QString, QString> deletedNumbers,
               const QString &firstSaved)
        : stored(numbers.begin(), numbers.end()), deleted(std::move(deletedNumbers))
    {
        for (const QString &number : numbers) {
            const ParsedNumber n = parsed(number);
            const auto lowest = lowestHeld.constFind(n.run);
            if (lowest == lowestHeld.constEnd() || n.value < *lowest)
                lowestHeld.insert(n.run, n.value);
        }
        if (!firstSaved.isEmpty())
            firstIssued = parsed(firstSaved);
    }
};

class RunAudit
{
public:
    RunAudit(const Ledgerwide &ledger, const QString &prefix, int width,
             std::vector<QStringList> &found)
        : m_ledger(ledger), m_prefix(prefix), m_width(width), m_found(found)
    {
    }

    void audit(std::vector<Stored> &run)
    {
        std::stable_sort(run.begin(), run.end(),
                         [](const Stored &a, const Stored &b) { return a.value < b.value; });
        if (!run.empty())
            listDeletedBelow(run.front().value);
        for (size_t at = 0; at < run.size(); ++at) {
            const Stored &receipt = run[at];
            if (at > 0)
                compareWithBelow(run[at - 1], receipt);
            if (receipt.status == ReceiptStatus::VoidedValue)
                add(receipt.number, NumberAudit::Voided, QString(), receipt.date);
        }
    }

private:
    void compareWithBelow(const Stored &below, const Stored &receipt)
    {
        if (receipt.value == below.value)
            add(receipt.number, NumberAudit::Doubled, QStringLiteral("与前一张收据编号相同"),
                receipt.date);
        else
            listMissing(below.value + 1, receipt.value - 1);
        if (receipt.date.left(10) < below.date.left(10))
            add(receipt.number, NumberAudit::DateBackwards,
                QStringLiteral("早于 %1 的日期 %2").arg(below.number, below.date.left(10)),
                receipt.date);
    }

    // The run begins at the first number the ledger issued, when the log saw it: numbers
    // deleted below the lowest one held are missing too. Listed with the period that holds the
    // run's lowest number.
    void listDeletedBelow(qint64 lowestInPeriod)
    {
        const RunKey run{m_prefix, m_width};
        const std::optional<ParsedNumber> &first = m_ledger.firstIssued;
        if (!first || first->run != run || m_ledger.lowestHeld.value(run) != lowestInPeriod)
            return;
        listMissing(first->value, lowestInPeriod - 1);
    }

    void listMissing(qint64 first, qint64 last)
    {
        for (qint64 value = first; value <= last; ++value) {
            if (m_missingListed == NumberAudit::MostMissingListed) {
                add(QStringLiteral("%1 - %2").arg(numberOf(value), numberOf(last)),
                    NumberAudit::Missing,
                    QStringLiteral("另有 %1 个编号未列出").arg(last - value + 1), QString());
                return;
            }
            const QString number = numberOf(value);
            // A receipt dated outside the period still holds its number.
            if (m_ledger.stored.contains(number))
                continue;
            ++m_missingListed;
            add(number, NumberAudit::Missing, m_ledger.deleted.value(number, NumberAudit::NoRecord),
                QString());
        }
    }

    QString numberOf(qint64 value) const
    {
        return m_prefix + QStringLiteral("%1").arg(value, m_width, 10, QLatin1Char('0'));
    }

    void add(const QString &number, const QString &finding, const QString &detail,
             const QString &date)
    {
        m_found.push_back({number, finding, detail, date});
    }

    const Ledgerwide &m_ledger;
    QString m_prefix;
    int m_width;
    std::vector<QStringList> &m_found;
    int m_missingListed = 0;
};

} // namespace

namespace NumberAudit
{

const QStringList &headings()
{
    static const QStringList all = {QStringLiteral("收据编号"), QStringLiteral("问题"),
                                    QStringLiteral("说明"), QStringLiteral("日期")};
    return all;
}

std::optional<std::vector<QStringList>> findings(const QDate &firstDay, const QDate &lastDay)
{
    StoreConnection store;
    if (!store.readSnapshot())
        return std::nullopt;
    std::optional<Runs> runs = readRuns(store, firstDay, lastDay);
    if (!runs)
        return std::nullopt;
    const std::optional<QStringList> numbers =
        store.firstColumn(QStringLiteral("select NO from NewReceipt"));
    std::optional<QHash<QString, QString>> deleted = deletions(store);
    const std::optional<QString> firstSaved = firstLoggedSave(store);
    if (!numbers || !deleted || !firstSaved)
        return std::nullopt;
    const Ledgerwide ledger(*numbers, std::move(*deleted), *firstSaved);
    std::vector<QStringList> found;
    for (auto run = runs->begin(); run != runs->end(); ++run)
        RunAudit(ledger, run.key().first, run.key().second, found).audit(run.value());
    return found;
}

} // namespace NumberAudit
