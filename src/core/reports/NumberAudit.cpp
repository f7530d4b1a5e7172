#include "NumberAudit.h"

#include "core/audit/OperationLog.h"
#include "core/receipts/NumberRanges.h"

#include "core/receipts/Receipt.h"
#include "core/store/StoreConnection.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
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

// The log's word on numbers no receipt holds: who deleted each and when, or the restore that
// left it in the ledger it replaced, by the newest word on it.
struct LogWords {
    QHash<QString, QString> byNumber;
    QStringList moved;

    void addMovedByRestore(const QString &details)
    {
        const QJsonObject named = QJsonDocument::fromJson(details.toUtf8()).object();
        const QString where = QStringLiteral("恢复备份时移出，见 %1")
                                  .arg(named.value(QStringLiteral("kept")).toString());
        const QStringList numbers =
            NumberRanges::expand(named.value(QStringLiteral("moved")).toString(),
                                 qsizetype(NumberAudit::MostMissingListed) * 1000);
        for (const QString &number : numbers)
            byNumber.insert(number, where);
        moved << numbers;
    }
};

// Read in one pass, as the log keeps no index of its own.
std::optional<LogWords> logWords(StoreConnection &store)
{
    StoreCursor rows = store.query(QStringLiteral("select receiptNo, userName, loggedAt, action,"
                                                  " fieldsAfter from OperationLog"
                                                  " where action in (?, ?) order by id"),
                                   {LogAction::Delete, LogAction::RestoreBackup});
    if (!rows.isValid())
        return std::nullopt;
    LogWords words;
    while (rows.next()) {
        if (rows.text(3) == LogAction::RestoreBackup)
            words.addMovedByRestore(rows.text(4));
        else
            words.byNumber.insert(rows.text(0),
                                  QStringLiteral("%1 于 %2 删除").arg(rows.text(1), rows.text(2)));
    }
    return words;
}

// What the audit knows of the whole ledger: every stored number, the log's word on those no
// receipt holds, the lowest and highest number each run holds, the first number the ledger
// issued (by the log) and the numbers above the highest that a restore moved out.
struct Ledgerwide {
    QSet<QString> stored;
    QHash<QString, QString> deleted;
    QHash<RunKey, qint64> lowestHeld;
    QHash<RunKey, qint64> highestHeld;
    QHash<RunKey, QList<qint64>> movedAbove;
    std::optional<ParsedNumber> firstIssued;

    Ledgerwide(const QStringList &numbers, LogWords words, const QString &firstSaved)
        : stored(numbers.begin(), numbers.end()), deleted(std::move(words.byNumber))
    {
        for (const QString &number : numbers) {
            const ParsedNumber n = parsed(number);
            const auto lowest = lowestHeld.constFind(n.run);
            if (lowest == lowestHeld.constEnd() || n.value < *lowest)
                lowestHeld.insert(n.run, n.value);
            highestHeld.insert(n.run, std::max(highestHeld.value(n.run, n.value), n.value));
        }
        for (const QString &number : words.moved) {
            const ParsedNumber n = parsed(number);
            if (highestHeld.contains(n.run) && n.value > highestHeld.value(n.run) &&
                !stored.contains(number))
                movedAbove[n.run] << n.value;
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
        if (!run.empty())
            listMovedAbove(run.back().value);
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

    // Receipts a restore left in the replaced ledger above the highest number the ledger holds
    // now; listed with the period that holds that number.
    void listMovedAbove(qint64 highestInPeriod)
    {
        const RunKey run{m_prefix, m_width};
        if (m_ledger.highestHeld.value(run) != highestInPeriod)
            return;
        QList<qint64> moved = m_ledger.movedAbove.value(run);
        std::sort(moved.begin(), moved.end());
        moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
        for (qint64 value : moved)
            listMissing(value, value);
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
    std::optional<LogWords> words = logWords(store);
    const std::optional<QString> firstSaved = firstLoggedSave(store);
    if (!numbers || !words || !firstSaved)
        return std::nullopt;
    const Ledgerwide ledger(*numbers, std::move(*words), *firstSaved);
    std::vector<QStringList> found;
    for (auto run = runs->begin(); run != runs->end(); ++run)
        RunAudit(ledger, run.key().first, run.key().second, found).audit(run.value());
    return found;
}

} // namespace NumberAudit
