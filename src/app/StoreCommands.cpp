#include "StoreCommands.h"

#include "core/base/PrivateFiles.h"

#include "core/audit/LogChain.h"
#include "core/audit/LogKey.h"
#include "core/audit/ServerLogHandover.h"
#include "core/base/Notices.h"
#include "core/store/ClerkLogin.h"
#include "core/store/DataSource.h"
#include "core/store/ServerLogSchema.h"
#include "core/store/StoreConnection.h"
#include "core/store/StoreCopy.h"
#include "core/store/StoreSchema.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

namespace
{

void print(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

// The store's messages go to standard error.
void printNotices()
{
    Notices::setHandler([](const Notice &notice) {
        print(stderr, notice.details.isEmpty()
                          ? notice.text
                          : notice.text + QStringLiteral("\n详细信息：") + notice.details);
    });
}

// A line on standard error that counts the rows copied, written anew as the count grows.
class TerminalProgress : public WorkProgress
{
public:
    explicit TerminalProgress(const QString &what) : m_what(what) {}
    ~TerminalProgress() override
    {
        if (m_shownPercent >= 0)
            std::fputs("\n", stderr);
    }

    bool advance(qint64 done, qint64 total) override
    {
        const int percent = total > 0 ? int(done * 100 / total) : 0;
        if (percent != m_shownPercent) {
            m_shownPercent = percent;
            std::fprintf(stderr, "\r%s %lld / %lld (%d%%)", qPrintable(m_what),
                         static_cast<long long>(done), static_cast<long long>(total), percent);
            std::fflush(stderr);
        }
        return true;
    }

private:
    QString m_what;
    int m_shownPercent = -1;
};

void printKeyNotWritten(const DataSource::Entry &store)
{
    print(stderr, QStringLiteral("不能写入操作记录的密钥：%1")
                      .arg(QDir::toNativeSeparators(LogKey::pathFor(store))));
}

std::optional<DataSource::Entry> answeringServer(const QString &connection)
{
    QString error;
    const std::optional<DataSource::Entry> server = DataSource::serverFrom(connection, &error);
    if (!server) {
        print(stderr, error);
        return std::nullopt;
    }
    if (StoreSchema::createServerStoreIfMissing(*server) == StoreSchema::CreateResult::Failed) {
        print(stderr, server->serverName());
        return std::nullopt;
    }
    return server;
}

void printNotOwner()
{
    print(stderr, QStringLiteral("这个登录不是账本各表的所有者，不能让服务器保管操作记录。"
                                 "请用建立这个账本的登录运行这条命令。"));
}

// The log of a shared ledger the machines kept is handed to the server where its key is: false,
// with the reason, when that cannot be done here.
bool logKeptByServer(const DataSource::Entry &server, const std::optional<QByteArray> &key = {})
{
    const ServerLogHandover::Outcome outcome = ServerLogHandover::handOver(server, key);
    switch (outcome.result) {
    case ServerLogHandover::Result::NotNeeded:
        return true;
    case ServerLogHandover::Result::HandedOver:
        print(stdout, QStringLiteral("操作记录（%1 条）已核对，今后由服务器保管。")
                          .arg(outcome.verdict->rowsChecked));
        return true;
    case ServerLogHandover::Result::NoKey:
        print(stderr, QStringLiteral("这个账本的操作记录由最先使用它的电脑上的密钥保护，这台电脑上"
                                     "没有这个密钥：%1\n请在那台电脑上运行这条命令。")
                          .arg(QDir::toNativeSeparators(LogKey::pathFor(server))));
        return false;
    case ServerLogHandover::Result::NotOwner:
        printNotOwner();
        return false;
    case ServerLogHandover::Result::Broken:
        print(stderr,
              QStringLiteral("操作记录核对不符，没有交给服务器保管：") + outcome.verdict->text());
        return false;
    case ServerLogHandover::Result::Failed:
        break;
    }
    return false;
}

// The line a machine is set up with; a password only when there is one to hand on.
QString connectionLine(const DataSource::Entry &server)
{
    QString line = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                       .arg(server.host)
                       .arg(server.port)
                       .arg(server.database, server.user);
    if (!server.password.isEmpty())
        line += QStringLiteral(" password=") + server.password;
    return QStringLiteral("zhelvo --use-server \"%1\"").arg(line);
}

int setupServer(const QString &connection)
{
    const std::optional<DataSource::Entry> server = answeringServer(connection);
    if (!server || !logKeptByServer(*server))
        return 1;
    StoreConnection store(*server);
    if (!ServerLogSchema::isInstalled(store)) {
        printNotOwner();
        return 1;
    }
    const std::optional<ClerkLogin::Login> clerk = ClerkLogin::ensure(*server);
    if (!clerk)
        return 1;
    print(
        stdout,
        QStringLiteral("账本已在服务器上建好，操作记录由服务器保管：%1").arg(server->serverName()));
    print(stdout, clerk->made ? QStringLiteral("各台电脑用下面这一行连接（密码只显示这一次）：")
                              : QStringLiteral("各台电脑用下面这一行连接（密码是建立 %1 时"
                                               "显示的那一个）：")
                                    .arg(clerk->entry.user));
    print(stdout, connectionLine(clerk->entry));
    return 0;
}

int useServer(const QString &connection)
{
    const std::optional<DataSource::Entry> server = answeringServer(connection);
    if (!server)
        return 1;
    // Where this machine holds the key of an earlier version's log, the server takes it over;
    // elsewhere the ledger is used as it is.
    if (ServerLogHandover::handOver(*server).result == ServerLogHandover::Result::HandedOver)
        print(stdout, QStringLiteral("操作记录已核对，今后由服务器保管。"));
    DataSource::useServer(*server);
    print(stdout, DataSource::Name + QStringLiteral(": ") + server->serverName());
    return 0;
}

int useLocal(const QString &programFolder)
{
    DataSource::useLocalStore(programFolder);
    print(stdout, DataSource::Name + QStringLiteral(": ") +
                      QDir::toNativeSeparators(DataSource::databasePath(programFolder)));
    return 0;
}

int copyToServer(const QString &connection, const QString &programFolder)
{
    const std::optional<DataSource::Entry> server = answeringServer(connection);
    if (!server)
        return 1;
    const DataSource::Entry local = DataSource::storeFile(DataSource::databasePath(programFolder));
    // A ledger of an earlier version gets its operation log first, as at a start.
    StoreSchema::addMissingTables(local.database);
    QElapsedTimer timer;
    timer.start();
    QString error;
    std::optional<QList<StoreCopy::TableCount>> counts;
    {
        TerminalProgress progress(QStringLiteral("已复制的行:"));
        counts = StoreCopy::copy(local, *server, &error, progress);
    }
    if (!counts) {
        if (!error.isEmpty())
            print(stderr, error);
        return 1;
    }
    for (const StoreCopy::TableCount &count : *counts)
        print(stdout, QStringLiteral("%1 %2").arg(count.table, -18).arg(count.rows));
    // The copied log fits the folder's key: the server checks it with that key and keeps it from
    // now on. Where it cannot, the command fails and says why; this machine keeps the key, so
    // that --setup-server here hands the log over later.
    if (!logKeptByServer(*server, LogKey::existing(local))) {
        if (!LogKey::share(local, *server))
            printKeyNotWritten(*server);
        return 1;
    }
    print(stdout, QStringLiteral("%1 → %2 in %3 s")
                      .arg(QDir::toNativeSeparators(local.database), server->serverName())
                      .arg(timer.elapsed() / 1000.0, 0, 'f', 1));
    return 0;
}

// The log of the ledger a start in the folder would work on.
int verifyLog(const QString &programFolder)
{
    DataSource::RegisterDataSource(programFolder);
    const std::optional<LogChain::Verdict> verdict = LogChain::verify();
    if (!verdict)
        return 1;
    print(stdout, verdict->text());
    return verdict->intact() ? 0 : 1;
}

int newLogKey(const QString &programFolder)
{
    DataSource::RegisterDataSource(programFolder);
    const DataSource::Entry store = DataSource::current();
    const QString path = QDir::toNativeSeparators(LogKey::pathFor(store));
    switch (LogKey::makeNew(store)) {
    case LogKey::NewKey::Made:
        print(stdout,
              QStringLiteral("已新建操作记录的密钥：%1\n此前写入的记录在核对时将显示为不符。")
                  .arg(path));
        return 0;
    case LogKey::NewKey::KeyThere:
        print(stderr, QStringLiteral("操作记录的密钥仍在，没有新建：%1").arg(path));
        return 1;
    case LogKey::NewKey::Failed:
        break;
    }
    printKeyNotWritten(store);
    return 1;
}

} // namespace

namespace StoreCommands
{

int run(const CommandLine &commandLine, const QString &programFolder)
{
    PrivateFiles::restrictNewFiles();
    printNotices();
    switch (commandLine.action) {
    case CommandLine::Action::UseServer:
        return useServer(commandLine.server);
    case CommandLine::Action::SetupServer:
        return setupServer(commandLine.server);
    case CommandLine::Action::UseLocal:
        return useLocal(programFolder);
    case CommandLine::Action::CopyToServer:
        return copyToServer(commandLine.server, programFolder);
    case CommandLine::Action::VerifyLog:
        return verifyLog(programFolder);
    case CommandLine::Action::NewLogKey:
        return newLogKey(programFolder);
    default:
        return 0;
    }
}

} // namespace StoreCommands
