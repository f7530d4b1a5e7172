/*
 * Each StoreConnection opens its own uniquely named Qt SQL connection to the store of the current
 * data-source entry and removes it on destruction. Statements are prepared with positional binds
 * and run forward-only, and a rejected statement is shown as a critical notice. query hands the
 * live QSqlQuery to a StoreCursor, while execute keeps the last insert id. transaction and commit
 * track whether a rollback is still owed at destruction.
 */
#include "StoreConnection.h"

#include "DataSource.h"
#include "Notices.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

namespace
{

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    // The counter is pre-incremented atomically, so the first name ends in -1 and no two
    // connections, even on different threads, share a name.
    return DataSource::Name + QLatin1Char('-') + QString::number(++counter);
}

// Opens an existing store read-write; a missing file is not created.
bool openExisting(QSqlDatabase &db, const DataSource::Entry &entry)
{
    if (entry.driver != QLatin1String("QSQLITE") || !QFileInfo(entry.database).isFile())
        return false;
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    QUrl uri = QUrl::fromLocalFile(entry.database);
    // mode=rw makes SQLite fail rather than create the file if it disappeared between the check
    // and the open.
    uri.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(QString::fromLatin1(uri.toEncoded()));
    if (!db.open())
        return false;
    // SQLite reads the header lazily: a file that is not a database fails here.
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("select count(*) from sqlite_master"));
}

// Texts are stored as texts, never as NULL, even when nothing was typed.
QVariant storedValue(const QVariant &value)
{
    // A null QString would bind as SQL NULL. Only that case is swapped; empty non-null texts and
    // other types pass through unchanged.
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

void reportRejected(const QSqlError &error)
{
    QString text = error.databaseText();
    if (text.isEmpty())
        text = error.text();
    Notices::show({text, QString(), Notice::Icon::Critical});
}

} // namespace

QString whereClause(const QString &condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

StoreConnection::StoreConnection() : m_name(nextConnectionName())
{
    const DataSource::Entry entry = DataSource::current();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            entry.driver.isEmpty() ? QStringLiteral("QSQLITE") : entry.driver, m_name);
        m_open = openExisting(db, entry);
        if (!m_open)
            db.close();
    }
    if (!m_open)
        Notices::show({Notices::CannotOpenStore, QString(), Notice::Icon::Warning});
}

StoreConnection::~StoreConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        // A transaction that was never committed is rolled back here, which undoes the change of a
        // caller that returned early.
        if (m_inTransaction)
            db.rollback();
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool StoreConnection::prepareAndRun(QSqlQuery &query, const QString &statement,
                                    const QVariantList &values)
{
    query.setForwardOnly(true);
    bool ok = query.prepare(statement);
    for (const QVariant &value : values)
        query.addBindValue(storedValue(value));
    ok = ok && query.exec();
    if (!ok)
        reportRejected(query.lastError());
    return ok;
}

QVariant StoreConnection::nativeHandle() const
{
    return QSqlDatabase::database(m_name, false).driver()->handle();
}

bool StoreConnection::execute(const QString &statement, const QVariantList &values)
{
    if (!m_open)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!prepareAndRun(query, statement, values))
        return false;
    // This is 0 when the statement inserted nothing or the driver gives no id.
    m_lastInsertId = query.lastInsertId().toLongLong();
    return true;
}

std::optional<QStringList> StoreConnection::firstColumn(const QString &statement)
{
    StoreCursor cursor = query(statement);
    if (!cursor.isValid())
        return std::nullopt;
    QStringList texts;
    while (cursor.next())
        texts << cursor.text(0);
    return texts;
}

bool StoreConnection::transaction()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!m_open)
        return false;
    m_inTransaction = db.transaction();
    if (!m_inTransaction)
        reportRejected(db.lastError());
    return m_inTransaction;
}

bool StoreConnection::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!m_open)
        return false;
    // The flag is cleared first, so after a failed commit the rollback here replaces the
    // destructor's.
    m_inTransaction = false;
    if (db.commit())
        return true;
    reportRejected(db.lastError());
    db.rollback();
    return false;
}

StoreCursor StoreConnection::query(const QString &statement, const QVariantList &values)
{
    if (!m_open)
        return {};
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!prepareAndRun(query, statement, values))
        return {};
    return StoreCursor(std::move(query));
}

StoreCursor::StoreCursor(QSqlQuery &&query) : m_query(std::move(query)), m_valid(true) {}

QString StoreCursor::textOf(const QVariant &value)
{
    // Reals come back with two decimals: 12.5 reads as "12.50", the money column's text form.
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}
