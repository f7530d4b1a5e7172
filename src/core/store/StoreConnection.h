#pragma once

#include "DataSource.h"
#include "ServerDeadline.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

class StoreCursor;

// A statement and the values bound to its placeholders, in order.
struct BoundStatement {
    QString statement;
    QVariantList values;
};

// Whether the store refused because another connection holds what the statement needs: SQLite's
// busy and locked (with their extended codes), the server's lock not available and deadlock.
// The server's codes are SQLSTATEs, which may be all digits: the engine tells them apart.
bool isBusyError(const QSqlError &error, bool server = false);

// " where <condition>", or nothing for an empty condition.
QString whereClause(const QString &condition);
// "?,?,…,?": a placeholder for each of `count` values, as in "id in (…)".
QString placeholders(qsizetype count);

// One connection to the store for one operation: opened by the data source name when made,
// closed when destroyed. A failed open shows "不能打开数据库"; a store that another copy of the
// program holds past the busy bound shows that it is busy; a statement that the store rejects
// otherwise shows the store's own error text. Every value is bound as a parameter.
class StoreConnection
{
public:
    StoreConnection();
    // A connection to the store of another entry than the data source's.
    explicit StoreConnection(const DataSource::Entry &entry);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    // On a server, how long a write transaction may stay silent before the server ends it, and
    // how long a write waits for a lock another machine holds.
    static constexpr int IdleInWriteMs = 10000;
    static constexpr int LockWaitMs = 5000;

    bool isOpen() const { return m_open; }
    // The entry the connection was opened by.
    const DataSource::Entry &entry() const { return m_entry; }

    // Runs a statement that returns no rows. False when the store rejected it.
    bool execute(const QString &statement, const QVariantList &values = {});
    // Runs a statement that changes rows and returns how many it changed; nothing when the store
    // rejected it.
    std::optional<int> changeRows(const QString &statement, const QVariantList &values = {});
    // Runs a query and returns its rows, forward only. The cursor is invalid when the store
    // rejected the query.
    StoreCursor query(const QString &statement, const QVariantList &values = {});
    // As query(), but a statement the store rejects is not reported.
    StoreCursor tryQuery(const QString &statement, const QVariantList &values = {});
    // The texts of the first column of every row; nothing when the store could not be read.
    std::optional<QStringList> firstColumn(const QString &statement);
    // The driver's own handle of the connection (sqlite3* for an SQLite store).
    QVariant nativeHandle() const;

    // Statements between these two are stored together or not at all; a connection closed
    // before commit() stores none of them.
    bool transaction();
    // A transaction that writes: on a ledger file it holds the write lock from its start.
    bool writeTransaction();
    bool commit();
    // Whether the server keeps the ledger's log (see ServerLogSchema); false on a ledger file.
    bool serverKeepsLog();
    // Every read after this one sees the store as it was at the first of them, whatever other
    // connections write meanwhile, until the connection is closed. For reading only.
    bool readSnapshot();

private:
    bool prepareAndRun(QSqlQuery &query, const QString &statement, const QVariantList &values,
                       bool reportRejected = true);
    StoreCursor cursorOf(const QString &statement, const QVariantList &values, bool reportRejected);
    ServerDeadline::Watch watchStatement();
    // `committing`: the failure of a commit, which the server may have stored all the same.
    void reportFailure(const QSqlError &error, bool committing = false) const;

    QString m_name;
    DataSource::Entry m_entry;
    bool m_open = false;
    bool m_inTransaction = false;
    std::unique_ptr<ServerDeadline> m_deadline; // on a server: ends a statement left unanswered
    std::optional<bool> m_serverKeepsLog;       // known once asked
};

// The rows of one query, read by column position or name as text: a missing value reads as the
// empty text, a stored date as yyyy-mm-dd hh:mm:ss, an amount with two decimals.
class StoreCursor
{
public:
    StoreCursor() = default;
    explicit StoreCursor(QSqlQuery &&query);

    bool isValid() const { return m_valid; }
    bool next() { return m_valid && m_query.next(); }
    QString text(int column) const { return textOf(m_query.value(column)); }
    // The column of that name; letter case does not matter.
    QString text(const QString &column) const { return textOf(m_query.value(column)); }
    static QString textOf(const QVariant &value);
    QVariant value(int column) const { return m_query.value(column); }
    qint64 integer(int column) const { return m_query.value(column).toLongLong(); }
    // The value as a number; 0 when it is missing or no number.
    double number(int column) const { return m_query.value(column).toDouble(); }

private:
    QSqlQuery m_query;
    bool m_valid = false;
};
