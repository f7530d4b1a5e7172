// Measures the ledger list on a generated store with every receipt shown: the time from a fill
// to its first screen of rows and the summary against the sqlite3 program counting and summing
// the same receipts, the memory the list holds, scrolling to the last row and sorting by a
// header click; and the amount in capitals.
// Usage: bench_ledger [receipts...] (default 100000 1000000).

#include "BenchSupport.h"

#include "core/receipts/AmountCapitals.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "gui/reports/CSortListCtrl.h"

#include <QApplication>
#include <QScrollBar>

#include <cstdio>

namespace
{

// Paints the list as the screen would, which reads the rows it shows.
void paint(CSortListCtrl &list)
{
    list.viewport()->grab();
}

void measureLedger(int receipts)
{
    const GeneratedStore store(receipts);
    std::printf("\n%d receipts\n", receipts);
    const int runs = 5;
    const QString countAndSum = QStringLiteral("select count(*), sum(money) from NewReceipt");
    sqliteProgram(store.path(), countAndSum); // warms the file cache

    auto *rows = new LedgerRows;
    CSortListCtrl list(rows, nullptr);
    QList<CSortListCtrl::Column> columns;
    for (const Ledger::ColumnSpec &spec : Ledger::columns())
        columns << CSortListCtrl::Column{spec.heading, spec.width, spec.alignment};
    list.setColumns(columns);
    list.resize(900, 400);
    list.show();
    Ledger ledger(rows);
    paint(list);
    const double before = residentMegabytes();
    double sqlite = 1e300;
    double firstScreen = 1e300;
    for (int i = 0; i < runs; ++i) {
        sqlite = std::min(sqlite, sqliteProgram(store.path(), countAndSum));
        firstScreen = std::min(firstScreen, millisecondsOf([&] {
                                   ledger.FillLedger(Ledger::AllReceipts);
                                   paint(list);
                               }));
    }
    std::printf("  fill to first screen        %9.1f ms, sqlite3 count and sum %7.1f ms (%.2f x)\n",
                firstScreen, sqlite, firstScreen / sqlite);
    std::printf("  summary: %s\n", qPrintable(ledger.summaryText()));
    const double toEnd = millisecondsOf([&] {
        list.scrollToBottom();
        paint(list);
    });
    std::printf("  scroll to the last row      %9.1f ms\n", toEnd);
    for (int column : {int(Ledger::Payer), int(Ledger::Amount), int(Ledger::Number)}) {
        const double sort = millisecondsOf([&] {
            rows->sortByColumn(column);
            paint(list);
        });
        std::printf("  header-click sort, column %2d %8.1f ms\n", column, sort);
    }
    const double scrolled = millisecondsOf([&] {
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
        paint(list);
    });
    std::printf("  scroll to the middle        %9.1f ms\n", scrolled);
    std::printf("  memory added by the ledger  %9.1f MB now, %.1f MB at most\n",
                residentMegabytes() - before, peakMegabytes() - before);
}

void measureCapitals()
{
    const int calls = 1000000;
    qint64 characters = 0;
    const double ms = millisecondsOf([&] {
        for (int i = 0; i < calls; ++i)
            characters += AmountToCapitals(i * 123.45).size();
    });
    std::printf("\nAmountToCapitals             %9.3f us per call (%lld characters)\n",
                ms * 1000 / calls, characters);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    for (int receipts : receiptCounts(argc, argv))
        measureLedger(receipts);
    measureCapitals();
    return 0;
}
