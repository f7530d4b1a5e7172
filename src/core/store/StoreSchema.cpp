#include "StoreSchema.h"

#include "ServerLogSchema.h"
#include "StoreConnection.h"
#include "StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace
{

const char *const Text = "text";
// Column types that the engines spell their own way.
const char *const Key = "key";
const char *const Amount = "amount";

const char *const ListPosition = "list position";

StoreSchema::Table itemTable(const char *name)
{
    return {name, {{"items", Text}, {"position", ListPosition}}};
}

// Receipts are listed by month and day ranges on their date text and found by their number; the
// statistics sum the amounts of normal receipts by item and by payer straight from the two
// covering indexes, without sorting; the ledger's summary counts the receipts and sums the
// amounts of the voided ones from the third. Stores of earlier versions had the statistics'
// indexes without the status.
const QStringList ReceiptIndexes = {
    QStringLiteral("create index if not exists NewReceiptDate on NewReceipt (Ndate)"),
    QStringLiteral("create index if not exists NewReceiptNumber on NewReceipt (NO)"),
    QStringLiteral("drop index if exists NewReceiptItems"),
    QStringLiteral("drop index if exists NewReceiptPayers"),
    QStringLiteral("create index if not exists NewReceiptItemSums"
                   " on NewReceipt (Nitems, standby1, money)"),
    QStringLiteral("create index if not exists NewReceiptPayerSums"
                   " on NewReceipt (name, standby1, money)"),
    QStringLiteral("create index if not exists NewReceiptStatus on NewReceipt (standby1, money)"),
};

// The GBK bytes of a text on the server, for sorting; a character GBK lacks becomes "?", as the
// program's own conversion writes it.
const QString GbkFunction = QStringLiteral(R"(
create or replace function zhelvo_gbk(t text) returns bytea
language plpgsql immutable strict as $$
declare
    result bytea := '';
    c text;
begin
    return convert_to(t, 'GBK');
exception when untranslatable_character then
    foreach c in array regexp_split_to_array(t, '') loop
        begin
            result := result || convert_to(c, 'GBK');
        exception when untranslatable_character then
            result := result || '\x3f'::bytea;
        end;
    end loop;
    return result;
end
$$)");

// The advisory lock that serializes the making of a server's schema.
constexpr int SchemaLock = 20160520;

// Runs one statement with its values; false when the store refused it.
using Run = std::function<bool(const QString &statement, const QVariantList &values)>;

bool runAll(const QStringList &statements, const Run &run)
{
    return std::all_of(statements.begin(), statements.end(),
                       [&run](const QString &statement) { return run(statement, {}); });
}

// What stores of earlier versions lack: the indexes and the operation log.
bool createAdditions(StoreSchema::Engine engine, const Run &run)
{
    QString log = StoreSchema::logTable().createStatement(engine);
    log.insert(qsizetype(qstrlen("create table")), QStringLiteral(" if not exists"));
    // The log has no index: each one would be another page written by every save.
    return runAll(ReceiptIndexes, run) && run(log, {});
}

bool createAll(StoreSchema::Engine engine, const Run &run)
{
    for (const StoreSchema::Table &table : StoreSchema::tables()) {
        if (!run(table.createStatement(engine), {}))
            return false;
    }
    return createAdditions(engine, run) &&
           run(QStringLiteral("insert into USER_SET (id, NOSet, paperXSet, paperYSet)"
                              " values (1, ?, ?, ?)"),
               {StoreSchema::FirstReceiptNumber, StoreSchema::CustomPaperWidth,
                StoreSchema::CustomPaperHeight});
}

Run runOn(QSqlDatabase &db)
{
    return [&db](const QString &statement, const QVariantList &values) {
        QSqlQuery query(db);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    };
}

bool createInTransaction(QSqlDatabase &db)
{
    if (!db.transaction())
        return false;
    if (createAll(StoreSchema::Engine::Embedded, runOn(db)))
        return db.commit();
    db.rollback();
    return false;
}

bool buildStore(const QString &path)
{
    return StoreFile::withConnection(path, QString(), createInTransaction);
}

// An empty file, or a database without tables: what an interrupted first start leaves.
bool isUnbuiltStore(const QString &path)
{
    if (QFileInfo(path).size() == 0)
        return true;
    return StoreFile::withConnection(
        path, QStringLiteral("QSQLITE_OPEN_READONLY"), [](QSqlDatabase &db) {
            QSqlQuery query(db);
            return query.exec(QStringLiteral("select count(*) from sqlite_master")) &&
                   query.next() && query.value(0).toInt() == 0;
        });
}

// A new ledger's log is kept by the server from its first row. The log of an earlier version,
// chained by the machines, is left to them until it has been checked with their key (see
// LogKeeper); a login that does not own the tables leaves the log as it is.
bool keepLogOnServer(StoreConnection &store)
{
    const std::optional<QStringList> rows =
        store.firstColumn(QStringLiteral("select count(*) from OperationLog"));
    if (!rows)
        return false;
    return rows->value(0) != QLatin1String("0") || !ServerLogSchema::ownedByLogin(store) ||
           ServerLogSchema::install(store);
}

} // namespace

namespace StoreSchema
{

QString Table::createStatement(Engine engine) const
{
    QStringList definitions;
    for (const Column &column : columns) {
        const QString type = typeOf(column.definition, engine);
        if (!type.isEmpty())
            definitions << QLatin1String(column.name) + QLatin1Char(' ') + type;
    }
    return QStringLiteral("create table %1 (%2)")
        .arg(identifier(name), definitions.join(QStringLiteral(", ")));
}

QString identifier(const char *name)
{
    // USER is a reserved word in SQL; every other name is left bare, so that the server folds
    // it to lower case alike wherever it is written.
    const QLatin1String bare(name);
    return bare == QLatin1String("USER") ? QStringLiteral("\"USER\"") : QString(bare);
}

QString typeOf(const char *definition, Engine engine)
{
    const bool server = engine == Engine::Server;
    if (qstrcmp(definition, Key) == 0)
        return server ? QStringLiteral("bigint generated by default as identity primary key")
                      : QStringLiteral("integer primary key autoincrement");
    if (qstrcmp(definition, ListPosition) == 0)
        return server ? QStringLiteral("bigint generated always as identity") : QString();
    if (qstrcmp(definition, Amount) == 0)
        return server ? QStringLiteral("numeric(20, 2)") : QStringLiteral("real");
    return QLatin1String(definition);
}

const QList<Table> &tables()
{
    static const QList<Table> all = {
        {"NewReceipt",
         {{"id", Key},
          {"NO", Text},
          {"Ndate", Text},
          {"name", Text},
          {"Nitems", Text},
          {"payMoudle", Text},
          {"money", Amount},
          {"company", Text},
          {"Naccountant", Text},
          {"remark", Text},
          {"standby1", Text}}},
        {"USER", {{"userId", Key}, {"userName", Text}, {"power", Text}, {"code", Text}}},
        {"USER_SET",
         {{"id", "integer primary key"},
          {"companySet", Text},
          {"payeeSet", Text},
          {"userNameSet", Text},
          {"directLoginSet", Text},
          {"titleSet", Text},
          {"TremarkSet", Text},
          {"paperSet", "integer"},
          {"remarkSet", Text},
          {"payModuleSet", Text},
          {"nameSet", Text},
          {"NOSet", Text},
          {"tableXSet", Text},
          {"tableYSet", Text},
          {"printStyle", Text},
          {"paperXSet", Text},
          {"paperYSet", Text},
          {"set1", Text},
          {"set2", Text}}},
        {"table2",
         {{"row1", Text},
          {"row2", Text},
          {"row3", Text},
          {"row4", Text},
          {"row5", Text},
          {"row6", Text},
          {"row7", Text}}},
        itemTable("NReceitems"),
        itemTable("RECEIVE_ITEMS"),
        itemTable("NPEOPLE"),
        itemTable("PAY_MODULE_ITEMS"),
        itemTable("COMPANY_ITEMS"),
    };
    return all;
}

const Table &logTable()
{
    static const Table log = {"OperationLog",
                              {{"id", Key},
                               {"loggedAt", Text},
                               {"userName", Text},
                               {"machine", Text},
                               {"action", Text},
                               {"receiptId", "bigint"},
                               {"receiptNo", Text},
                               {"fieldsBefore", Text},
                               {"fieldsAfter", Text},
                               {"hash", Text}}};
    return log;
}

bool addMissingTables(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    return StoreFile::withConnection(path, QString(), [](QSqlDatabase &db) {
        return createAdditions(Engine::Embedded, runOn(db));
    });
}

CreateResult createServerStoreIfMissing(const DataSource::Entry &server)
{
    StoreConnection store(server);
    // Machines that start at the same moment take turns: the schema is made or completed by
    // one of them at a time.
    if (!store.transaction() ||
        !store.firstColumn(QStringLiteral("select pg_advisory_xact_lock(%1)").arg(SchemaLock)))
        return CreateResult::Failed;
    StoreCursor existing =
        store.query(QStringLiteral("select count(*), bool_or(pg_has_role(c.relowner, 'USAGE'))"
                                   " from information_schema.tables t join pg_class c"
                                   " on c.oid = (quote_ident(t.table_schema) || '.' ||"
                                   " quote_ident(t.table_name))::regclass"
                                   " where t.table_schema = current_schema()"));
    if (!existing.next())
        return CreateResult::Failed;
    // A clerk's login uses the ledger its owner made and completed.
    if (existing.integer(0) > 0 && !existing.value(1).toBool())
        return store.commit() ? CreateResult::AlreadyThere : CreateResult::Failed;
    const Run run = [&store](const QString &statement, const QVariantList &values) {
        return store.execute(statement, values);
    };
    const bool created = existing.integer(0) == 0;
    const bool done =
        (created ? createAll(Engine::Server, run) : createAdditions(Engine::Server, run)) &&
        run(GbkFunction, {}) && keepLogOnServer(store) && store.commit();
    if (!done)
        return CreateResult::Failed;
    return created ? CreateResult::Created : CreateResult::AlreadyThere;
}

CreateResult createStoreIfMissing(const QString &path)
{
    const QFileInfo existing(path);
    if (existing.isSymLink() || (existing.exists() && !isUnbuiltStore(path)))
        return CreateResult::AlreadyThere;
    // Built under another name and moved into place when complete, so that a start that is
    // interrupted leaves either no store or a whole one.
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    bool created = buildStore(building);
    if (created) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(building).toStdString(),
                                QFile::encodeName(path).toStdString(), error);
        created = !error;
    }
    if (!created)
        QFile::remove(building);
    return created ? CreateResult::Created : CreateResult::Failed;
}

} // namespace StoreSchema
