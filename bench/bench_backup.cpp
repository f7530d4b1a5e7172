// Measures the automatic backup: writing one of a generated ledger against the sqlite3
// program's own ".backup" of the same file, and what ending the program costs when the ledger
// has not changed since the last backup. Usage: bench_backup [RECEIPTS...]

#include "BenchSupport.h"
#include "core/maintenance/AutoBackup.h"
#include "core/store/DataSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    for (int receipts : receiptCounts(argc, argv)) {
        const GeneratedStore store(receipts);
        const QString ledger = DataSource::databasePath(store.path());
        AutoBackupSettings settings = AutoBackupSettings::load(ledger, false);
        settings.counts.days = 100; // every backup of the run stays
        QDateTime taken = QDateTime::currentDateTime();
        const double backup = fastestOf(3, [&] {
            taken = taken.addSecs(1);
            AutoBackup::takeNow(ledger, settings, taken);
        });
        const QString copy = QDir(store.path()).filePath(QStringLiteral("sqlite3.zvd"));
        const double sqlite3 = fastestOf(3, [&] {
            QFile::remove(copy);
            sqliteProgram(store.path(), QStringLiteral(".backup '%1'").arg(copy));
        });
        constexpr int Ends = 200;
        const double unchanged = millisecondsOf([&] {
            // As the program ends: the clerk's settings read, the ledger looked at.
            for (int i = 0; i < Ends; ++i)
                AutoBackup::atEndOfRun(ledger, AutoBackupSettings::load(ledger, false),
                                       taken.addDays(1));
        });
        std::printf("%d receipts, ledger %.1f MB\n", receipts,
                    QFileInfo(ledger).size() / 1048576.0);
        std::printf("  automatic backup  %8.1f ms, sqlite3 .backup %8.1f ms (%.2f x)\n", backup,
                    sqlite3, backup / sqlite3);
        std::printf("  end of a run with nothing changed %6.3f ms\n\n", unchanged / Ends);
    }
    return 0;
}
