/*
 * Defines the store's tables as lists of columns and builds a new SQLite store from them: every
 * table, the receipt indexes and the settings row, in one transaction, on a temporary file that is
 * then renamed into place. createStoreIfMissing first decides whether the target may be built
 * over. addMissingIndexes reruns only the index statements on an existing file.
 * StoreFile::withConnection hands each step its open connection.
 */
#include "StoreSchema.h"

#include "StoreFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <filesystem>

namespace
{

const char *const Text = "text";
const char *const Key = "integer primary key autoincrement";

StoreSchema::Table itemTable(const char *name)
{
    // Example: itemTable("NPEOPLE") yields create table "NPEOPLE" ("items" text).
    return {name, {{"items", Text}}};
}

// Receipts are listed by month and day ranges on their date text; the statistics sum the
// amounts by item and by payer straight from the two covering indexes, without sorting; the
// ledger's summary counts the receipts and sums the amounts of the voided ones from the third.
const QStringList ReceiptIndexes = {
    QStringLiteral("create index if not exists NewReceiptDate on NewReceipt (Ndate)"),
    QStringLiteral("create index if not exists NewReceiptItems on NewReceipt (Nitems, money)"),
    QStringLiteral("create index if not exists NewReceiptPayers on NewReceipt (name, money)"),
    QStringLiteral("create index if not exists NewReceiptStatus on NewReceipt (standby1, money)"),
};

bool createIndexes(QSqlDatabase &db)
{
    QSqlQuery query(db);
    // all_of stops at the first failing statement. Each statement has if not exists, so running
    // them again after a partial failure is harmless.
    return std::all_of(ReceiptIndexes.begin(), ReceiptIndexes.end(),
                       [&query](const QString &statement) { return query.exec(statement); });
}

bool createAll(QSqlDatabase &db)
{
    QSqlQuery query(db);
    for (const StoreSchema::Table &table : StoreSchema::tables()) {
        // A failure returns at once, and the caller's rollback undoes the tables already made.
        if (!query.exec(table.createStatement()))
            return false;
    }
    if (!createIndexes(db))
        return false;
    // The settings row gets id 1. Only the receipt counter and the custom paper size are given
    // values; the other columns stay NULL.
    query.prepare(QStringLiteral(
        "insert into USER_SET (id, NOSet, paperXSet, paperYSet) values (1, ?, ?, ?)"));
    query.addBindValue(StoreSchema::FirstReceiptNumber);
    query.addBindValue(StoreSchema::CustomPaperWidth);
    query.addBindValue(StoreSchema::CustomPaperHeight);
    return query.exec();
}

bool createInTransaction(QSqlDatabase &db)
{
    if (!db.transaction())
        return false;
    if (createAll(db))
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
    // A zero-size file counts as unbuilt without being opened.
    if (QFileInfo(path).size() == 0)
        return true;
    return StoreFile::withConnection(
        path, QStringLiteral("QSQLITE_OPEN_READONLY"), [](QSqlDatabase &db) {
            QSqlQuery query(db);
            return query.exec(QStringLiteral("select count(*) from sqlite_master")) &&
                   query.next() && query.value(0).toInt() == 0;
        });
}

} // namespace

namespace StoreSchema
{

QString Table::createStatement() const
{
    QStringList definitions;
    for (const Column &column : columns)
        definitions << QStringLiteral("\"%1\" %2")
                           .arg(QLatin1String(column.name), QLatin1String(column.definition));
    return QStringLiteral("create table \"%1\" (%2)")
        .arg(QLatin1String(name), definitions.join(QStringLiteral(", ")));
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
          {"money", "real"},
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

bool addMissingIndexes(const QString &path)
{
    // A missing path returns false before any connection is tried.
    if (!QFileInfo(path).isFile())
        return false;
    return StoreFile::withConnection(path, QString(), createIndexes);
}

CreateResult createStoreIfMissing(const QString &path)
{
    const QFileInfo existing(path);
    // Example: a link to a missing target gives AlreadyThere, and so does a database with one
    // table; a missing path goes on to be built.
    if (existing.isSymLink() || (existing.exists() && !isUnbuiltStore(path)))
        return CreateResult::AlreadyThere;
    // Built under another name and moved into place when complete, so that a start that is
    // interrupted leaves either no store or a whole one.
    const QString building = path + QStringLiteral(".building");
    // A file left by an interrupted build is removed, so the build starts from nothing.
    QFile::remove(building);
    bool created = buildStore(building);
    if (created) {
        std::error_code error;
        // std::filesystem::rename replaces an existing target, so an empty file or a database
        // without tables at path is overwritten. A failure comes back through error, not as an
        // exception.
        std::filesystem::rename(QFile::encodeName(building).toStdString(),
                                QFile::encodeName(path).toStdString(), error);
        created = !error;
    }
    // After any failure the partial file is deleted and the target path stays as it was.
    if (!created)
        QFile::remove(building);
    return created ? CreateResult::Created : CreateResult::Failed;
}

} // namespace StoreSchema
