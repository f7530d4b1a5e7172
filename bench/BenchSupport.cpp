/*
 * Builds the receipt stores the benchmarks run on and the baselines they are measured against.
 * GeneratedStore registers its temporary folder, creates the store's schema there and fills
 * NewReceipt with rows that come out the same on every run. bareRead and sqliteProgram time the
 * same data read with no program layer, once through Qt SQL alone and once through the sqlite3
 * program. The remaining helpers read the store sizes from the command line and the process's
 * memory from /proc/self/status. Each Qt SQL connection is made under its own name inside an inner
 * block and removed only after that block, so no handle to it is left open.
 */
#include "BenchSupport.h"

#include "core/store/DataSource.h"
#include "core/store/StoreSchema.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace
{

// Inserts the rows over a connection of its own; the fixed seed 42 makes payers, items and amounts
// the same on every run, so stores of one size compare across runs.
void fill(const QString &path, int receipts)
{
    // The inner block destroys db and insert before removeDatabase, which Qt otherwise reports as
    // a connection still in use.
    const QString name = QStringLiteral("generator");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        // One transaction for all rows; without it SQLite commits every insert on its own.
        db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money, company,"
            " Naccountant, remark, standby1) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const QStringList payers = {"张三", "李四", "王五", "某某科技有限公司", "赵六"};
        const QStringList items = {"房租", "水电费", "物业管理费", "押金", "培训费"};
        QRandomGenerator random(42);
        for (int i = 0; i < receipts; ++i) {
            // Dates cycle over 3650 days from 2016-01-01, so i = 3650 gets the same date as i = 0.
            const int day = i % 3650;
            const QString date =
                QDate(2016, 1, 1).addDays(day).toString("yyyy-MM-dd") + QStringLiteral(" 09:30:00");
            // Receipt numbers are i + 1 padded to seven digits: i = 0 gives "0000001".
            insert.addBindValue(QString::asprintf("%.7d", i + 1));
            insert.addBindValue(date);
            insert.addBindValue(payers[random.bounded(payers.size())]);
            insert.addBindValue(items[random.bounded(items.size())]);
            insert.addBindValue(QStringLiteral("现金"));
            // bounded(100000) gives 0 to 99999, so amounts run from 0.00 to 999.99.
            insert.addBindValue(random.bounded(100000) / 100.0);
            insert.addBindValue(QStringLiteral("某某物业公司"));
            insert.addBindValue(QStringLiteral("出纳"));
            // Every seventh row, starting with the first, gets a remark, and every 50th gets
            // standby1 set to "0".
            insert.addBindValue(i % 7 == 0 ? QStringLiteral("备注") : QString(""));
            insert.addBindValue(i % 50 == 0 ? QStringLiteral("0") : QString(""));
            insert.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// The folder is registered before databasePath is asked for it, and the schema must exist before
// fill inserts; the QTemporaryDir removes the folder when the object is destroyed.
GeneratedStore::GeneratedStore(int receipts)
{
    DataSource::RegisterDataSource(m_dir.path());
    const QString store = DataSource::databasePath(m_dir.path());
    StoreSchema::createStoreIfMissing(store);
    fill(store, receipts);
}

// Sums the length of every value as text, so each value is really fetched and converted, and the
// caller gets a result that depends on all of them.
qint64 bareRead(const QString &folder, const QString &statement, const QVariantList &values)
{
    qint64 characters = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "bare");
        db.setDatabaseName(DataSource::databasePath(folder));
        db.open();
        QSqlQuery query(db);
        // Forward-only has to be set before exec, so that Qt does not keep the rows already read.
        query.setForwardOnly(true);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.exec();
        // The column count is taken once from the result's record after exec and used for every
        // row.
        const int columns = query.record().count();
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                characters += query.value(column).toString().size();
        }
    }
    QSqlDatabase::removeDatabase("bare");
    return characters;
}

// The time includes starting the sqlite3 process; waitForFinished(-1) waits with no limit, and the
// output is read so that it is drained.
double sqliteProgram(const QString &folder, const QString &statement)
{
    return millisecondsOf([&] {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {DataSource::databasePath(folder), statement});
        sqlite.waitForFinished(-1);
        sqlite.readAllStandardOutput();
    });
}

// Each argument after the program name becomes one count, with toInt giving 0 for text that is not
// a number; with no arguments the defaults are used.
QList<int> receiptCounts(int argc, char *argv[])
{
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QByteArray(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {100000, 1000000};
    return counts;
}

namespace
{

// Takes the first word after the field name, which is in kB, and divides by 1024: "VmRSS:   204800
// kB" gives 200.0; returns 0 if the file cannot be opened or the field is absent.
double statusMegabytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

// VmRSS is the resident size right now.
double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

// VmHWM is the highest resident size the process has reached so far.
double peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}
