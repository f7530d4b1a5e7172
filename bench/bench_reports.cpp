// Measures the statistics against the sqlite3 program running the same SQL on the same file,
// the query against a bare read of the same rows, and the ledger export against libxlsxwriter
// writing the same cells directly. Usage: bench_reports [receipts...] (default 100000 1000000).

#include "BenchSupport.h"

#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/reports/MonthlyStatistics.h"
#include "core/reports/ReceiptQuery.h"
#include "core/reports/SheetExport.h"
#include "core/store/DataSource.h"
#include "gui/reports/CQueryDlg.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <xlsxwriter.h>

#include <cstdio>

namespace
{

using Grouping = MonthlyStatistics::Grouping;

// The month of the one-month statistics; statisticsStatement writes the same bounds as literal
// text, so the two must change together.
const QDate Month(2016, 5, 1);

// Builds the SQL sqlite3 runs for comparison: by item for one month this gives "select Nitems,
// sum(money) from NewReceipt where Ndate >= '2016-05-01 00:00:00' and Ndate < '2016-06-01
// 00:00:00' group by Nitems".
QString statisticsStatement(Grouping grouping, bool oneMonth)
{
    // Both the selected column and the group by column come from here, so they always match.
    const QString column = grouping == Grouping::ByItem ? "Nitems" : "name";
    QString statement = QStringLiteral("select %1, sum(money) from NewReceipt").arg(column);
    if (oneMonth)
        statement += QStringLiteral(" where Ndate >= '2016-05-01 00:00:00'"
                                    " and Ndate < '2016-06-01 00:00:00'");
    return statement + QStringLiteral(" group by ") + column;
}

void measureStatistics(const QString &folder, int runs)
{
    // Four cases: each grouping, for the one month and for all receipts.
    for (Grouping grouping : {Grouping::ByItem, Grouping::ByCustomer}) {
        for (bool oneMonth : {true, false}) {
            const MonthlyStatistics statistics(grouping, oneMonth ? std::optional<QDate>(Month)
                                                                  : std::nullopt);
            const QString statement = statisticsStatement(grouping, oneMonth);
            // Turn about, so that both meet the same moods of the machine.
            double program = 1e300;
            // Both start far above any real time, so the first run replaces them; each prints the
            // fastest of its runs.
            double sqlite = 1e300;
            for (int i = 0; i < runs; ++i) {
                sqlite = std::min(sqlite, sqliteProgram(folder, statement));
                program = std::min(program, millisecondsOf([&] { statistics.run(); }));
            }
            // The ratio is program over sqlite3, so a value above 1 means the program was slower.
            std::printf("  statistic %-11s %-10s %8.1f ms, sqlite3 %8.1f ms (%.2f x)\n",
                        grouping == Grouping::ByItem ? "by item," : "by customer,",
                        oneMonth ? "one month" : "all", program, sqlite, program / sqlite);
        }
    }
}

void measureQuery(const QString &folder, int runs)
{
    ReceiptQuery onePayer;
    onePayer.payer = QStringLiteral("张三");
    const struct {
        const char *name;
        ReceiptQuery query;
    } cases[] = {{"initial filters", ReceiptQuery()}, {"one payer", onePayer}};
    for (const auto &c : cases) {
        // condition() is dereferenced at once, so each case here must give a condition.
        const BoundStatement condition = *c.query.condition();
        const BoundStatement statement{QStringLiteral("select * from NewReceipt") +
                                           whereClause(condition.statement),
                                       condition.values};
        LedgerRows rows;
        // Only the number of columns matters here; each heading is the placeholder "c".
        rows.setColumns(QStringList(Ledger::ColumnCount, "c"), {});
        Ledger ledger(&rows);
        // An untimed read first, so the timed runs all start from the same state of the file.
        bareRead(folder, statement.statement, statement.values);
        const double bare =
            fastestOf(runs, [&] { bareRead(folder, statement.statement, statement.values); });
        const double query = fastestOf(runs, [&] { ledger.fillFrom(condition); });
        // The row count is the one the last fill left in rows.
        std::printf("  query, %-16s %8.1f ms, bare read %8.1f ms (%.2f x), %d rows\n", c.name,
                    query, bare, query / bare, rows.rowCount());
    }
}

// Opening the query window fills its boxes, the receipt numbers among them: one entry per
// receipt.
void measureQueryWindow()
{
    LedgerRows rows;
    Ledger ledger(&rows);
    // The window is built and destroyed inside the timed call, so its destruction is in the time
    // too.
    const double opening = millisecondsOf([&] { CQueryDlg window(ledger); });
    std::printf("  query window opening %8.1f ms\n", opening);
}

// The same cells as the ledger export, written straight with libxlsxwriter.
void bareSheet(const QString &path, const SortableRows &list)
{
    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter flushes each row as it goes, so rows must be written
    // in order, top to bottom.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    // The heading row is 22 high and bold; data starts on the row after it.
    worksheet_set_row(sheet, 0, 22, nullptr);
    for (int column = 0; column < list.columnCount(); ++column)
        worksheet_write_string(
            sheet, 0, column,
            list.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toUtf8(), bold);
    for (int row = 0; row < list.rowCount(); ++row) {
        for (int column = 0; column < list.columnCount(); ++column) {
            // Amounts go in as numbers, the rest as text; text that does not read as a number
            // becomes 0.
            if (column == Ledger::Amount)
                worksheet_write_number(sheet, row + 1, column, list.text(row, column).toDouble(),
                                       nullptr);
            else
                worksheet_write_string(sheet, row + 1, column,
                                       list.text(row, column).toUtf8().constData(), nullptr);
        }
    }
    workbook_close(book);
}

// Fills the ledger with every receipt under its real headings, then times the program's export
// against the bare sheet of the same rows.
void measureExport(const QString &folder)
{
    LedgerRows rows;
    QStringList headings;
    for (const Ledger::ColumnSpec &spec : Ledger::columns())
        headings << spec.heading;
    rows.setColumns(headings, {});
    Ledger ledger(&rows);
    ledger.FillLedger(Ledger::AllReceipts);
    const QString program = folder + QStringLiteral("/program.xlsx");
    const QString bare = folder + QStringLiteral("/bare.xlsx");
    // Resident memory before and after the export; the difference is what the export leaves
    // behind, not its peak.
    const double before = residentMegabytes();
    const double exportTime =
        millisecondsOf([&] { SheetExport::writeLedger(program, rows, Ledger::Amount); });
    const double added = residentMegabytes() - before;
    const double bareTime = millisecondsOf([&] { bareSheet(bare, rows); });
    std::printf("  ledger export %d rows    %8.1f ms, bare libxlsxwriter %8.1f ms (%.2f x),"
                " %.1f MB added\n",
                rows.rowCount(), exportTime, bareTime, exportTime / bareTime, added);
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication rather than a console application, because the query window is a widget.
    QApplication app(argc, argv);
    for (int receipts : receiptCounts(argc, argv)) {
        // Each receipt count gets a freshly generated store.
        const GeneratedStore store(receipts);
        // Fewer runs on large stores: 4 above 200000 receipts, 10 otherwise.
        const int runs = receipts > 200000 ? 4 : 10;
        std::printf("\n%d receipts\n", receipts);
        measureStatistics(store.path(), runs);
        measureQuery(store.path(), runs);
        measureQueryWindow();
        // The export is measured only up to 100000 receipts, so the default 1000000 run skips it.
        if (receipts <= 100000)
            measureExport(store.path());
    }
    return 0;
}
