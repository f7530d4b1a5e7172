#include "StoreConnection.h"

#include "DataSource.h"
#include "ServerDeadline.h"
#include "ServerLogSchema.h"
#include "core/base/Notices.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace
{

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return DataSource::Name + QLatin1Char('-') + QString::number(++counter);
}

enum class Opened { Open, Busy, Failed };

// Opens an existing store file read-write; a missing file is not created. Every statement waits
// its turn while another copy of the program writes, up to the configured bound.
Opened openFile(QSqlDatabase &db, const DataSource::Entry &entry)
{
    if (!QFileInfo(entry.database).isFile())
        return Opened::Failed;
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1")
                             .arg(DataSource::busyTimeoutMs()));
    QUrl uri = QUrl::fromLocalFile(entry.database);
    uri.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(QString::fromLatin1(uri.toEncoded()));
    if (!db.open())
        return Opened::Failed;
    // SQLite reads the header lazily: a file that is not a database fails here.
    QSqlQuery probe(db);
    if (probe.exec(QStringLiteral("select count(*) from sqlite_master")))
        return Opened::Open;
    return isBusyError(probe.lastError()) ? Opened::Busy : Opened::Failed;
}

bool openServer(QSqlDatabase &db, const DataSource::Entry &entry)
{
    db.setHostName(entry.host);
    db.setPort(entry.port);
    db.setDatabaseName(entry.database);
    db.setUserName(entry.user);
    if (!entry.password.isEmpty())
        db.setPassword(entry.password);
    // A server that stops answering fails the statement instead of holding the clerk's save:
    // dead peers are found by keep-alives, a statement that waits too long is cancelled. The
    // server, too, finds a machine that dropped off within seconds (its own keep-alives, and in a
    // write its checks of the connection), so that the locks it held are released.
    db.setConnectOptions(
        QStringLiteral("connect_timeout=5;keepalives=1;keepalives_idle=5;keepalives_interval=2;"
                       "keepalives_count=3;tcp_user_timeout=15000;"
                       "options='-c client_min_messages=warning -c statement_timeout=%1"
                       " -c tcp_keepalives_idle=5 -c tcp_keepalives_interval=2"
                       " -c tcp_keepalives_count=3 -c tcp_user_timeout=10000'")
            .arg(DataSource::statementTimeoutMs()));
    // Amounts are NUMERIC there: read as their decimal text, not through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    return db.open();
}

Opened openStore(QSqlDatabase &db, const DataSource::Entry &entry)
{
    if (entry.isServer())
        return openServer(db, entry) ? Opened::Open : Opened::Failed;
    return entry.driver == DataSource::LocalDriver ? openFile(db, entry) : Opened::Failed;
}

// Texts are stored as texts, never as NULL, even when nothing was typed.
QVariant storedValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QStringLiteral("");
    return value;
}

// What the clerk reads of a failure; the store's own words go under the box's details. A server
// gives every error it reports a code: one without a code is the driver's own, a connection
// lost.
// A commit whose answer never came may have been stored: the clerk looks before saving again.
enum class Ended { Unanswered, UnansweredCommit, Answered };

QString refusalText(const QSqlError &error, bool server, Ended ended)
{
    const QString code = error.nativeErrorCode();
    if (!server)
        return Notices::StoreRefused;
    if (ended == Ended::UnansweredCommit)
        return Notices::ServerConnectionLost;
    if (ended == Ended::Unanswered)
        return Notices::ServerTooSlow;
    // 08: the connection failed; 57P0x: the server ended the session or is shutting down.
    if (code.isEmpty() || code.startsWith(QLatin1String("08")) ||
        code.startsWith(QLatin1String("57P0")))
        return Notices::ServerConnectionLost;
    if (code == QLatin1String("57014"))
        return Notices::ServerTooSlow;
    if (code == QLatin1String("42501"))
        return Notices::ServerNoRight;
    return Notices::StoreRefused;
}

// SQLite interrupts a statement only when the clerk cancelled the work it belongs to.
bool isInterrupted(const QSqlError &error)
{
    bool numeric = false;
    const int sqliteCode = error.nativeErrorCode().toInt(&numeric) & 0xff;
    return numeric && sqliteCode == SQLITE_INTERRUPT;
}

// 55P03 on the server: the numbering lock did not come free in time.
bool isLockTimeout(const QSqlError &error)
{
    return error.nativeErrorCode() == QLatin1String("55P03");
}

void report(const QSqlError &error, bool server, Ended ended)
{
    if (!server && isInterrupted(error))
        return;
    if (isBusyError(error, server) && ended == Ended::Answered) {
        Notices::show({server && isLockTimeout(error) ? Notices::ServerSaving : Notices::StoreBusy,
                       QString(), Notice::Icon::Warning});
        return;
    }
    QString details = error.databaseText();
    if (details.isEmpty())
        details = error.text();
    Notices::show({refusalText(error, server, ended), QString(), Notice::Icon::Critical, details});
}

// The clerk's reason a server was not reached; the driver's words go under the details.
QString serverOpenFailure(const QString &reason)
{
    const auto says = [&reason](const char *words) {
        return reason.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    if (says("password authentication failed") || says("no password supplied") ||
        says("is not permitted to log in") || (says("role \"") && says("does not exist")))
        return Notices::ServerLoginRefused;
    if (says("too many") || says("starting up") || says("shutting down") ||
        says("in recovery mode"))
        return Notices::ServerBusy;
    if (says("database \"") && says("does not exist"))
        return Notices::ServerNoDatabase;
    if (says("pg_hba.conf"))
        return Notices::ServerMachineRefused;
    if (says("permission denied"))
        return Notices::ServerNoRight;
    return Notices::ServerUnreachable;
}

QString openFailureText(Opened opened, bool server, const QString &reason)
{
    if (opened == Opened::Busy)
        return Notices::StoreBusy;
    if (!server)
        return Notices::CannotOpenStore;
    return Notices::CannotOpenStore + QLatin1Char('\n') + serverOpenFailure(reason);
}

// The socket of a server connection, for its deadline; -1 when there is none.
int serverSocket(const QSqlDatabase &db)
{
    // The server's driver hands its connection under the name of libpq's own structure.
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    return PQsocket(*static_cast<PGconn *const *>(handle.constData()));
}

} // namespace

bool isBusyError(const QSqlError &error, bool server)
{
    const QString code = error.nativeErrorCode();
    if (server)
        return code == QLatin1String("55P03") || code == QLatin1String("40P01");
    bool numeric = false;
    const int sqliteCode = code.toInt(&numeric) & 0xff;
    return numeric && (sqliteCode == 5 || sqliteCode == 6);
}

QString whereClause(const QString &condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" where ") + condition;
}

QString placeholders(qsizetype count)
{
    return count > 0 ? QStringLiteral("?,").repeated(count).chopped(1) : QString();
}

StoreConnection::StoreConnection() : StoreConnection(DataSource::current()) {}

StoreConnection::StoreConnection(const DataSource::Entry &entry)
    : m_name(nextConnectionName()), m_entry(entry)
{
    Opened opened = Opened::Failed;
    QString reason; // the driver's words on a failed open: a refused login, a server not found
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            entry.isServer() ? DataSource::ServerDriver : DataSource::LocalDriver, m_name);
        opened = openStore(db, entry);
        m_open = opened == Opened::Open;
        if (!m_open) {
            reason = db.lastError().databaseText();
            db.close();
        } else if (const int socket = serverSocket(db); entry.isServer() && socket >= 0) {
            m_deadline = std::make_unique<ServerDeadline>(socket);
        }
    }
    if (!m_open)
        Notices::show({openFailureText(opened, entry.isServer(), reason), QString(),
                       Notice::Icon::Warning, reason});
}

StoreConnection::~StoreConnection()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        // A connection whose deadline passed is gone: the server rolls back on its own.
        if (m_inTransaction && !(m_deadline && m_deadline->expired())) {
            const ServerDeadline::Watch watch = watchStatement();
            db.rollback();
        }
        db.close();
    }
    m_deadline.reset();
    QSqlDatabase::removeDatabase(m_name);
}

ServerDeadline::Watch StoreConnection::watchStatement()
{
    // The server's own bound, and a few seconds for the answer to arrive.
    return ServerDeadline::Watch(
        m_deadline.get(), std::chrono::milliseconds(DataSource::statementTimeoutMs() + 5000));
}

void StoreConnection::reportFailure(const QSqlError &error, bool committing) const
{
    Ended ended = Ended::Answered;
    if (m_deadline && m_deadline->expired())
        ended = committing ? Ended::UnansweredCommit : Ended::Unanswered;
    report(error, m_entry.isServer(), ended);
}

bool StoreConnection::prepareAndRun(QSqlQuery &query, const QString &statement,
                                    const QVariantList &values, bool reportRejected)
{
    query.setForwardOnly(true);
    const ServerDeadline::Watch watch = watchStatement();
    bool ok = false;
    if (values.isEmpty()) {
        // Nothing to bind; the server prepares no statement that makes tables or indexes.
        ok = query.exec(statement);
    } else {
        ok = query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(storedValue(value));
        ok = ok && query.exec();
    }
    if (!ok && reportRejected)
        reportFailure(query.lastError());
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
    return prepareAndRun(query, statement, values);
}

std::optional<int> StoreConnection::changeRows(const QString &statement, const QVariantList &values)
{
    if (!m_open)
        return std::nullopt;
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!prepareAndRun(query, statement, values))
        return std::nullopt;
    return query.numRowsAffected();
}

StoreCursor StoreConnection::tryQuery(const QString &statement, const QVariantList &values)
{
    return cursorOf(statement, values, false);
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
    const ServerDeadline::Watch watch = watchStatement();
    m_inTransaction = db.transaction();
    if (!m_inTransaction)
        reportFailure(db.lastError());
    return m_inTransaction;
}

bool StoreConnection::writeTransaction()
{
    if (!m_entry.isServer() && m_open) {
        // Takes the write lock at once, waiting its turn: a deferred transaction that reads
        // first could only be refused when it turns writer.
        m_inTransaction = execute(QStringLiteral("begin immediate"));
        return m_inTransaction;
    }
    // A machine that drops off in the middle of a write holds its locks for seconds, not until
    // the server notices: its session ends when it stays silent inside the transaction. Another
    // machine waits a few seconds for a lock, then is told to try again. Asked in the same
    // round: whether the server keeps the ledger's log.
    if (!transaction())
        return false;
    // Servers before 14 do not check the connection during a statement.
    StoreCursor settings = query(
        QStringLiteral("select set_config('idle_in_transaction_session_timeout', ?, true),"
                       " set_config('lock_timeout', ?, true), to_regprocedure(?) is not null,"
                       " case when current_setting('server_version_num')::int >= 140000"
                       " then set_config('client_connection_check_interval', '2000', true) end"),
        {QStringLiteral("%1ms").arg(IdleInWriteMs), QStringLiteral("%1ms").arg(LockWaitMs),
         ServerLogSchema::AppendSignature});
    if (!settings.next())
        return false;
    m_serverKeepsLog = settings.value(2).toBool();
    return true;
}

bool StoreConnection::serverKeepsLog()
{
    if (!m_entry.isServer())
        return false;
    if (!m_serverKeepsLog)
        m_serverKeepsLog = ServerLogSchema::isInstalled(*this);
    return *m_serverKeepsLog;
}

bool StoreConnection::readSnapshot()
{
    // SQLite's read transaction is a snapshot already; the server's default isolation reads
    // each statement afresh.
    return transaction() &&
           (!m_entry.isServer() ||
            execute(QStringLiteral("set transaction isolation level repeatable read,"
                                   " read only")));
}

bool StoreConnection::commit()
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!m_open)
        return false;
    m_inTransaction = false;
    const ServerDeadline::Watch watch = watchStatement();
    if (db.commit())
        return true;
    reportFailure(db.lastError(), true);
    db.rollback();
    return false;
}

StoreCursor StoreConnection::query(const QString &statement, const QVariantList &values)
{
    return cursorOf(statement, values, true);
}

StoreCursor StoreConnection::cursorOf(const QString &statement, const QVariantList &values,
                                      bool reportRejected)
{
    if (!m_open)
        return {};
    QSqlQuery query(QSqlDatabase::database(m_name, false));
    if (!prepareAndRun(query, statement, values, reportRejected))
        return {};
    return StoreCursor(std::move(query));
}

StoreCursor::StoreCursor(QSqlQuery &&query) : m_query(std::move(query)), m_valid(true) {}

QString StoreCursor::textOf(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'f', 2);
    return value.toString();
}
