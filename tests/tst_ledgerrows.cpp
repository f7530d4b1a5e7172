/*
 * Compares Ledger and LedgerRows against ReferenceLedger, an in-memory list holding every row.
 * Each seed runs 120 random steps over a store of 4500 random receipts, more than LedgerRows
 * keeps, so its paging is exercised. Each step (a range fill, query, sort, append, modify, delete,
 * void toggle or selection change) is done to both sides. difference then checks row texts, row
 * colours, selected ids and the summary, reporting the first mismatch with the step's number and
 * description. Fixed seeds make a failing run repeat exactly. A second test shows that rows past
 * the first part read come from the store as it is when asked for.
 */
#include "TestSupport.h"

#include "core/base/Gbk.h"
#include "core/base/TextNumber.h"
#include "core/lists/ListComparison.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/receipts/ReceiptStore.h"
#include "core/reports/ReceiptQuery.h"
#include "core/store/StoreConnection.h"

#include <QItemSelectionModel>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace
{

// Fixed so the date ranges cut the random dates, which run from 1 March to 3 June 2016, at the
// same places on every run.
const QDate Today(2016, 5, 20);

// Texts that compare in awkward ways: equal keys, empty cells, CJK, digits only, leading
// numbers, dates written with 年月日, a character GBK lacks.
const QStringList Names = {"张三",  "李四", "",     "123",          "0123",
                           "12abc", "abc",  "ABC",  "2016年5月3日", "2016年12月1日",
                           "-5",    " 7",   "王五", "한",           "张三"};
const QStringList Items = {"房租", "水电费", "", "10", "9.5", "2016年5月3日", "押金"};
// 0000001 appears twice, so a random number can clash with one already stored.
const QStringList Numbers = {"0000001", "0000002", "12.5", "A-001", "", "0000001", "99"};
const QStringList Remarks = {"", "备注", "1", "x"};

// Picks uniformly; the list must not be empty.
template <typename T> const T &pick(QRandomGenerator &random, const QList<T> &from)
{
    return from[random.bounded(int(from.size()))];
}

QString randomDate(QRandomGenerator &random)
{
    // One date in ten is the 年月日 text; the rest fall 0 to 94 days after 1 March, i.e. up to 3
    // June, on both sides of Today.
    if (random.bounded(10) == 0)
        return QStringLiteral("2016年5月3日");
    const QDate day = QDate(2016, 3, 1).addDays(random.bounded(95));
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
}

double randomAmount(QRandomGenerator &random)
{
    // One amount in six is 100 and one in six is 0, giving equal keys; the rest are whole cents
    // from 0.00 to 1999.99.
    switch (random.bounded(6)) {
    case 0:
        return 100;
    case 1:
        return 0;
    default:
        return random.bounded(200000) / 100.0;
    }
}

Receipt randomReceipt(QRandomGenerator &random)
{
    // The amount as a clerk types it: no decimals, one or two.
    const double amount = randomAmount(random);
    // Half the amounts are written with two decimals; the rest use none when whole and one
    // otherwise, so 12.34 may become 12.3 before Money::fromText reads it back.
    const char *format = random.bounded(2) ? "%.2f" : (amount == int(amount) ? "%.0f" : "%.1f");
    return {pick(random, Numbers),  randomDate(random),
            pick(random, Names),    pick(random, Items),
            QStringLiteral("现金"), *Money::fromText(QString::asprintf(format, amount)),
            pick(random, Names),    pick(random, Names),
            pick(random, Remarks)};
}

// Inserts in batches of at most 500 rows per statement, with the last batch taking what remains.
// The money column gets a fresh raw randomAmount rather than the receipt's parsed amount, and one
// receipt in eight is stored with status 0.
void fillStore(const ProgramFolderFixture &folder, QRandomGenerator &random, int receipts)
{
    const int perStatement = 500;
    for (int first = 0; first < receipts; first += perStatement) {
        QStringList rows;
        QVariantList values;
        for (int i = first; i < std::min(receipts, first + perStatement); ++i) {
            const Receipt r = randomReceipt(random);
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            values << r.number << r.dateTime << r.payer << r.items << r.payModule
                   << randomAmount(random) << r.company << r.payee << r.remark
                   << (random.bounded(8) == 0 ? QStringLiteral("0") : QString(""));
        }
        folder.exec(QStringLiteral("insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle,"
                                   " money, company, Naccountant, remark, standby1) values ") +
                        rows.join(QLatin1Char(',')),
                    values);
    }
}

// Orders by unsigned byte, so GBK bytes above 0x7F sort after ASCII; returns -1, 0 or 1.
int compareBytes(const QByteArray &a, const QByteArray &b)
{
    const auto less = [](char x, char y) { return uchar(x) < uchar(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less))
        return -1;
    return std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less) ? 1 : 0;
}

// A three-way comparison that needs only operator<; with std::tie it orders by year, then month,
// then day.
template <typename T> int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The ledger as a list that holds all its rows: filled by reading every row of the condition,
// sorted by the comparison the second row's text picks, rows that compare equal by id.
class ReferenceLedger
{
public:
    // Each row holds the Ledger column texts, with the status already turned into its shown text.
    QList<QStringList> rows;
    // The selection is kept as ids, not row indexes, so it survives sorts, appends and deletes.
    QSet<qint64> selected;
    double total = 0;

    // Reads the condition's rows in id order, as a fresh fill lists them, and drops the selection.
    // The columns before Status come from select * in order, so the table's columns must match
    // Ledger's up to Status.
    void fill(const BoundStatement &condition)
    {
        rows.clear();
        selected.clear();
        total = 0;
        StoreConnection store;
        StoreCursor cursor =
            store.query(QStringLiteral("select * from NewReceipt") +
                            whereClause(condition.statement) + QStringLiteral(" order by id"),
                        condition.values);
        while (cursor.next()) {
            QStringList texts;
            for (int column = 0; column < Ledger::Status; ++column)
                texts << cursor.text(column);
            texts << ReceiptStatus::shownText(cursor.text(Ledger::Status));
            rows << texts;
        }
    }

    void sort(int column)
    {
        // Sorting the same column again flips the direction, while a new column starts ascending;
        // m_column starts at -1, so the first sort is always ascending.
        m_ascending = column == m_column ? !m_ascending : true;
        m_column = column;
        const ListComparison::Kind kind =
            ListComparison::guessKind(rows.size() > 1 ? rows[1][column] : QString());
        std::stable_sort(rows.begin(), rows.end(), [&](const QStringList &a, const QStringList &b) {
            int order = compare(kind, a[column], b[column]);
            if (!m_ascending)
                order = -order;
            // Equal keys fall back to ascending id whatever the direction, so a descending sort is
            // not a plain reverse of an ascending one.
            return order != 0 ? order < 0 : a[Ledger::Id].toLongLong() < b[Ledger::Id].toLongLong();
        });
    }

    // Counts every row but adds only the amounts whose status is not voided, then formats through
    // Ledger::summaryFor.
    QString summary() const
    {
        Money::Fen sum = 0;
        for (const QStringList &row : rows) {
            if (row[Ledger::Status] != ReceiptStatus::VoidedText)
                sum += *Money::fromText(row[Ledger::Amount]);
        }
        return Ledger::summaryFor(int(rows.size()), sum);
    }

private:
    // Integer and decimal kinds compare parsed numbers, dates compare only year, month and day,
    // and text or anything unmatched compares GBK bytes.
    static int compare(ListComparison::Kind kind, const QString &a, const QString &b)
    {
        switch (kind) {
        case ListComparison::Kind::Integer:
            return compareValues(TextNumber::toInt(a), TextNumber::toInt(b));
        case ListComparison::Kind::Decimal:
            return compareValues(TextNumber::toDouble(a), TextNumber::toDouble(b));
        case ListComparison::Kind::Date: {
            const ListComparison::DateKey x = ListComparison::dateKey(a);
            const ListComparison::DateKey y = ListComparison::dateKey(b);
            return compareValues(std::tie(x.year, x.month, x.day),
                                 std::tie(y.year, y.month, y.day));
        }
        case ListComparison::Kind::Text:
            break;
        }
        return compareBytes(Gbk::encode(a), Gbk::encode(b));
    }

    int m_column = -1;
    bool m_ascending = false;
};

} // namespace

class LedgerRowsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void sameAsTheListInMemory_data();
    void sameAsTheListInMemory();
    void pagesAreReadOnlyWhenShown();

private:
    // The first difference between the two, or nothing.
    QString difference(const QString &step) const;
    void apply(QRandomGenerator &random, QString &step);
    // Needs at least one row; apply only calls it when the list is not empty.
    int randomRow(QRandomGenerator &random) const { return random.bounded(m_rows->rowCount()); }

    // These point at locals of sameAsTheListInMemory and are valid only while it runs.
    LedgerRows *m_rows = nullptr;
    Ledger *m_ledger = nullptr;
    QItemSelectionModel *m_selection = nullptr;
    ReferenceLedger m_reference;
};

void LedgerRowsTest::initTestCase()
{
    // The store must exceed the rows LedgerRows keeps, or paging would go untested.
    QVERIFY2(LedgerRows::KeptRows < 4500, "the store of the test is larger than the rows kept");
}

void LedgerRowsTest::sameAsTheListInMemory_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << 1u;
    QTest::newRow("seed 2") << 2u;
}

void LedgerRowsTest::sameAsTheListInMemory()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    ProgramFolderFixture folder;
    fillStore(folder, random, 4500);
    LedgerRows rows;
    // Placeholder headers, one per Ledger column.
    rows.setColumns(QStringList(Ledger::ColumnCount, QStringLiteral("c")), {});
    Ledger ledger(&rows, Today);
    QItemSelectionModel selection(&rows);
    m_rows = &rows;
    m_ledger = &ledger;
    m_selection = &selection;
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    // The reference reads the very condition the ledger used for its fill.
    m_reference.fill(ledger.rangeCondition(Ledger::AllReceipts));
    QCOMPARE(difference("fill"), QString());
    for (int i = 0; i < 120; ++i) {
        QString step;
        apply(random, step);
        const QString different = difference(QString::number(i) + QLatin1Char(' ') + step);
        QVERIFY2(different.isEmpty(), qPrintable(different));
    }
}

void LedgerRowsTest::apply(QRandomGenerator &random, QString &step)
{
    const bool empty = m_rows->rowCount() == 0;
    // An empty list allows only a fill or a query, since every other step needs a row; sorts and
    // deletes each get two of the eleven slots.
    switch (empty ? random.bounded(2) : random.bounded(11)) {
    case 0: {
        const int range = random.bounded(int(Ledger::RangeCount));
        step = QStringLiteral("fill range %1").arg(range);
        QVERIFY(m_ledger->FillLedger(range));
        m_reference.fill(m_ledger->rangeCondition(range));
        return;
    }
    case 1: {
        ReceiptQuery query;
        // Half the queries filter by a payer from Names, the rest by a status of 0, 1 or 2.
        if (random.bounded(2))
            query.payer = pick(random, Names);
        else
            query.status = random.bounded(3);
        step = QStringLiteral("query %1 %2").arg(query.payer).arg(query.status);
        QVERIFY(m_ledger->fillFrom(*query.condition()));
        m_reference.fill(*query.condition());
        return;
    }
    case 2:
    case 3: {
        const int column = random.bounded(int(Ledger::ColumnCount));
        step = QStringLiteral("sort by %1").arg(column);
        // Both sides flip direction on a repeated column, so their sort states stay in step.
        m_rows->sortByColumn(column);
        m_reference.sort(column);
        return;
    }
    case 4: {
        Receipt receipt = randomReceipt(random);
        step = QStringLiteral("append ") + receipt.texts().join(QLatin1Char('|'));
        const std::optional<ReceiptStore::Inserted> inserted = ReceiptStore::InsertReceipt(
            QStringLiteral("admin"), receipt, StoredSettings(), QString());
        QVERIFY(inserted);
        if (!inserted->numberHeldBy.isEmpty())
            return; // a number a stored receipt holds is refused, nothing is stored
        const qint64 id = inserted->id;
        // The store may give the receipt a number of its own, and the row must show that one.
        receipt.number = inserted->number;
        m_ledger->appendReceipt(id, receipt);
        m_ledger->UpdateLedgerSummary();
        // Appended rows go to the end whatever the current sort; the row reads the id, the
        // receipt's texts from Number to Remark, and a normal status.
        m_reference.rows << QStringList{QString::number(id)} + receipt.texts() +
                                QStringList{ReceiptStatus::NormalText};
        return;
    }
    case 5: {
        const int row = randomRow(random);
        const Receipt receipt = randomReceipt(random);
        step = QStringLiteral("modify row %1: ").arg(row) + receipt.texts().join(QLatin1Char('|'));
        const auto modified = m_ledger->modifyReceipt(QStringLiteral("admin"), m_ledger->idOf(row),
                                                      receipt, StoredSettings());
        QVERIFY(modified && modified->found);
        // The ledger must report the changed row as the row it was given.
        QCOMPARE(modified->row, row);
        m_ledger->UpdateLedgerSummary();
        const QStringList texts = receipt.texts();
        // Only Date through Remark change; texts starts at the Number column, so column c reads
        // texts[c - Number], while the id, number and status stay.
        for (int column = Ledger::Date; column <= Ledger::Remark; ++column)
            m_reference.rows[row][column] = texts[column - Ledger::Number];
        return;
    }
    case 6:
    case 7: {
        // Picks one to five rows, sorted and deduplicated before deleting.
        QList<int> doomed{randomRow(random)};
        if (random.bounded(2)) {
            for (int i = random.bounded(5); i > 0; --i)
                doomed << randomRow(random);
        }
        std::sort(doomed.begin(), doomed.end());
        doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
        step = QStringLiteral("delete rows");
        for (int row : doomed)
            step += QLatin1Char(' ') + QString::number(row);
        const QStringList ids = m_ledger->deleteRows(QStringLiteral("admin"), doomed);
        QCOMPARE(ids.size(), doomed.size());
        m_ledger->UpdateLedgerSummary();
        // Removing from the highest index down keeps the lower indexes valid; deleted ids also
        // leave the selection.
        for (auto row = doomed.crbegin(); row != doomed.crend(); ++row) {
            m_reference.selected.remove(m_reference.rows[*row][Ledger::Id].toLongLong());
            m_reference.rows.removeAt(*row);
        }
        return;
    }
    case 8: {
        const int row = randomRow(random);
        step = QStringLiteral("void or restore row %1").arg(row);
        QVERIFY(m_ledger->toggleVoid(QStringLiteral("admin"), row));
        m_ledger->UpdateLedgerSummary();
        QString &status = m_reference.rows[row][Ledger::Status];
        // The store holds only normal and voided statuses here, so the flip is always between
        // those two.
        status = status == ReceiptStatus::NormalText ? ReceiptStatus::VoidedText
                                                     : ReceiptStatus::NormalText;
        return;
    }
    case 9: {
        // A Shift range.
        int first = randomRow(random);
        // Covers up to 300 rows, clipped at the last row; ClearAndSelect replaces the whole
        // selection.
        int last = std::min(m_rows->rowCount() - 1, first + random.bounded(300));
        step = QStringLiteral("select rows %1-%2").arg(first).arg(last);
        m_selection->select(
            QItemSelection(m_rows->index(first, 0), m_rows->index(last, Ledger::ColumnCount - 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_reference.selected.clear();
        for (int row = first; row <= last; ++row)
            m_reference.selected.insert(m_reference.rows[row][Ledger::Id].toLongLong());
        return;
    }
    default: {
        // A Ctrl click.
        const int row = randomRow(random);
        step = QStringLiteral("toggle row %1").arg(row);
        m_selection->select(m_rows->index(row, 0),
                            QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        const qint64 id = m_reference.rows[row][Ledger::Id].toLongLong();
        // remove returns false when the id was not selected, and the id is then added.
        if (!m_reference.selected.remove(id))
            m_reference.selected.insert(id);
        return;
    }
    }
}

QString LedgerRowsTest::difference(const QString &step) const
{
    // Checks, in order, the row count, each row's texts and foreground colour (red if voided, else
    // black), the set of selected ids, and the summary; the first mismatch is returned with the
    // step prefixed.
    const auto after = [&step](const QString &what) { return step + QStringLiteral(": ") + what; };
    if (m_rows->rowCount() != m_reference.rows.size())
        return after(QStringLiteral("%1 rows, expected %2")
                         .arg(m_rows->rowCount())
                         .arg(m_reference.rows.size()));
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < Ledger::ColumnCount; ++column)
            texts << m_rows->text(row, column);
        if (texts != m_reference.rows[row])
            return after(QStringLiteral("row %1 reads %2, expected %3")
                             .arg(row)
                             .arg(texts.join('|'), m_reference.rows[row].join('|')));
        const bool voided = texts[Ledger::Status] == ReceiptStatus::VoidedText;
        const QColor colour =
            m_rows->data(m_rows->index(row, 0), Qt::ForegroundRole).value<QColor>();
        if (colour != (voided ? QColor(255, 0, 0) : QColor(0, 0, 0)))
            return after(QStringLiteral("row %1 has the colour %2").arg(row).arg(colour.name()));
    }
    QSet<qint64> selected;
    // Selected rows are mapped to ids so they compare with the reference as a set.
    for (const QModelIndex &index : m_selection->selectedRows())
        selected.insert(m_ledger->idOf(index.row()).toLongLong());
    if (selected != m_reference.selected)
        return after(QStringLiteral("%1 rows selected, expected %2")
                         .arg(selected.size())
                         .arg(m_reference.selected.size()));
    if (m_ledger->summaryText() != m_reference.summary())
        return after(m_ledger->summaryText() + QStringLiteral(", expected ") +
                     m_reference.summary());
    return QString();
}

void LedgerRowsTest::pagesAreReadOnlyWhenShown()
{
    ProgramFolderFixture folder;
    QRandomGenerator random(3);
    // Seed 3 gives a store of 1000 rows, which a fill of all receipts lists in id order, so id 50
    // is row 49.
    fillStore(folder, random, 1000);
    LedgerRows rows;
    Ledger ledger(&rows, Today);
    QVERIFY(ledger.FillLedger(Ledger::AllReceipts));
    QCOMPARE(rows.rowCount(), 1000);
    // The rows further down are read when they are wanted, from the store as it is then.
    folder.exec("update NewReceipt set name = 'later' where id in (50, 950)");
    // Row 49 was read during the fill and keeps its old payer, while row 949 is read only now and
    // shows the update. No random payer reads later, so the first check cannot pass by chance.
    QVERIFY(rows.text(49, Ledger::Payer) != "later");
    QCOMPARE(rows.text(949, Ledger::Payer), "later");
}

QTEST_MAIN(LedgerRowsTest)
#include "tst_ledgerrows.moc"
