// Measures filling the ledger against a bare read of the same rows, sorting it by a header
// click, and the amount in capitals. Usage: bench_ledger [receipts...] (default 100000 1000000).

#include "BenchSupport.h"

#include "receipts/AmountCapitals.h"
#include "receipts/Ledger.h"
#include "reports/SortListModel.h"

#include <QApplication>

#include <cstdio>

namespace
{

void measureLedger(int receipts)
{
    const GeneratedStore store(receipts);
    std::printf("\n%d receipts\n", receipts);
    const int runs = receipts > 200000 ? 2 : 5;
    // The first read warms the file cache for both.
    bareRead(store.path());
    const double bare = fastestOf(runs, [&] { bareRead(store.path()); });

    SortListModel rows;
    rows.setColumns(QStringList(Ledger::ColumnCount, "c"), {});
    Ledger ledger(&rows);
    const double before = residentMegabytes();
    const double first = millisecondsOf([&] { ledger.FillLedger(Ledger::AllReceipts); });
    const double after = residentMegabytes();
    // A fill into an empty list, as when the main window opens.
    const double fill = std::min(first, fastestOf(runs, [&] {
                                     rows.clear();
                                     ledger.FillLedger(Ledger::AllReceipts);
                                 }));
    const double refill = fastestOf(runs, [&] { ledger.FillLedger(Ledger::AllReceipts); });
    std::printf("  bare forward-only read      %9.1f ms (fastest of %d)\n", bare, runs);
    std::printf("  FillLedger (all receipts)   %9.1f ms  (%.2f x bare read)\n", fill, fill / bare);
    std::printf("  FillLedger over a full list %9.1f ms\n", refill);
    std::printf("  memory held by the ledger   %9.1f MB\n", after - before);
    for (int column : {int(Ledger::Payer), int(Ledger::Amount), int(Ledger::Id)}) {
        const double sort = millisecondsOf([&] { rows.sortByColumn(column); });
        std::printf("  header-click sort, column %2d %8.1f ms\n", column, sort);
    }
    const double summary = millisecondsOf([&] { ledger.UpdateLedgerSummary(); });
    std::printf("  UpdateLedgerSummary         %9.1f ms\n", summary);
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
