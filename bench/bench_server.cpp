// Measures the ledger on a shared PostgreSQL server: receipts saved per second by 1, 4 and 8
// clients at once, with the log kept by the server and, beside it, with the log chained by the
// machines themselves (as ledgers of earlier versions keep it), and a fill of the ledger with every
// receipt shown, its first screen, against a bare forward-only read of the same rows through QPSQL;
// then header-click sorts. Usage: ZHELVO_BENCH_SERVER="host=... port=... user=... dbname=..."
// bench_server [receipts] (default 100000). A database of its own is made on that server and
// dropped at the end.

#include "BenchSupport.h"

#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/store/DataSource.h"
#include "core/store/StoreCopy.h"
#include "core/store/StoreSchema.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// A connection of the benchmark's own to the server database, amounts as decimal text.
template <typename Work> void withServer(const DataSource::Entry &server, Work work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(DataSource::ServerDriver, "bench-server");
        db.setHostName(server.host);
        db.setPort(server.port);
        db.setUserName(server.user);
        db.setDatabaseName(server.database);
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (db.open())
            work(db);
    }
    QSqlDatabase::removeDatabase("bench-server");
}

void runOn(const DataSource::Entry &server, const QString &statement)
{
    withServer(server, [&statement](QSqlDatabase &db) { QSqlQuery(db).exec(statement); });
}

qint64 bareServerRead(const DataSource::Entry &server)
{
    qint64 characters = 0;
    withServer(server, [&characters](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.exec(QStringLiteral("select * from NewReceipt"));
        while (query.next()) {
            for (int column = 0; column < 11; ++column)
                characters += query.value(column).toString().size();
        }
    });
    return characters;
}

void measureSaves(int clients)
{
    const int each = 200;
    std::vector<std::unique_ptr<QProcess>> running;
    const double ms = millisecondsOf([&] {
        for (int i = 0; i < clients; ++i) {
            running.push_back(std::make_unique<QProcess>());
            running.back()->start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {QString::number(each)});
        }
        for (const auto &client : running)
            client->waitForFinished(-1);
    });
    std::printf("  %d client%s saving %d receipts each: %7.0f receipts/s\n", clients,
                clients > 1 ? "s" : " ", each, clients * each / (ms / 1000));
}

void measureLedger(const DataSource::Entry &server, int receipts)
{
    const GeneratedStore generated(receipts);
    const DataSource::Entry file =
        DataSource::storeFile(DataSource::databasePath(generated.path()));
    DataSource::useServer(server);
    QString refused;
    if (!StoreCopy::copy(file, server, &refused)) {
        std::printf("  the generated receipts could not be copied to the server\n");
        return;
    }
    runOn(server, QStringLiteral("analyze"));
    std::printf("\n%d receipts on the server\n", receipts);
    LedgerRows rows;
    rows.setColumns(QStringList(Ledger::ColumnCount, QStringLiteral("c")), {});
    Ledger ledger(&rows);
    const auto firstScreen = [&] {
        ledger.FillLedger(Ledger::AllReceipts);
        for (int row = 0; row < 20; ++row)
            rows.text(row, Ledger::Payer);
    };
    firstScreen();
    bareServerRead(server);
    const double fill = fastestOf(5, firstScreen);
    const double bare = fastestOf(3, [&] { bareServerRead(server); });
    std::printf("  fill to first screen %8.1f ms, bare read of every row %8.1f ms (%.2f x)\n", fill,
                bare, fill / bare);
    std::printf("  summary: %s\n", qPrintable(ledger.summaryText()));
    const double toEnd = millisecondsOf([&] { rows.text(rows.rowCount() - 1, Ledger::Payer); });
    std::printf("  the last row              %8.1f ms\n", toEnd);
    for (int column : {int(Ledger::Payer), int(Ledger::Amount), int(Ledger::Number)}) {
        const double sort = millisecondsOf([&] {
            rows.sortByColumn(column);
            rows.text(0, column);
        });
        std::printf("  header-click sort, column %2d %8.1f ms\n", column, sort);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<DataSource::Entry> admin =
        DataSource::serverFrom(qEnvironmentVariable("ZHELVO_BENCH_SERVER"), &error);
    if (qEnvironmentVariableIsEmpty("ZHELVO_BENCH_SERVER") || !admin) {
        std::fprintf(stderr, "Set ZHELVO_BENCH_SERVER to a libpq connection string. %s\n",
                     qPrintable(error));
        return 2;
    }
    // The clients find the server through the data source entry of this configuration folder.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QString database =
        QStringLiteral("zhelvo_bench_%1").arg(QCoreApplication::applicationPid());
    runOn(*admin, QStringLiteral("create database ") + database);
    DataSource::Entry server = *admin;
    server.database = database;
    // The same saves on a ledger whose log the machines chain with a key of their own.
    DataSource::Entry machinesChain = *admin;
    machinesChain.database = database + QStringLiteral("_machines");
    runOn(*admin, QStringLiteral("create database ") + machinesChain.database);
    StoreSchema::createServerStoreIfMissing(server);
    StoreSchema::createServerStoreIfMissing(machinesChain);
    runOn(machinesChain, QStringLiteral("drop function zhelvo_append_log, zhelvo_verify_log,"
                                        " zhelvo_rechain_log, zhelvo_log_insert_guard cascade"));
    for (const DataSource::Entry &ledger : {server, machinesChain}) {
        DataSource::useServer(ledger);
        std::printf("Saves on %s, the log kept by %s\n", qPrintable(ledger.serverName()),
                    ledger.database == database ? "the server" : "the machines");
        for (int clients : {1, 4, 8})
            measureSaves(clients);
    }
    // The ledger's fill on a database of its own: the saves' log stays where it is.
    DataSource::Entry ledger = *admin;
    ledger.database = database + QStringLiteral("_ledger");
    runOn(*admin, QStringLiteral("create database ") + ledger.database);
    StoreSchema::createServerStoreIfMissing(ledger);
    measureLedger(ledger, argc > 1 ? QByteArray(argv[1]).toInt() : 100000);
    for (const QString &made : {database, machinesChain.database, ledger.database})
        runOn(*admin, QStringLiteral("drop database %1 with (force)").arg(made));
    return 0;
}
