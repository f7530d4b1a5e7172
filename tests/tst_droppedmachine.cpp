/*
 * Measures how long other machines are kept from saving when one machine loses its network while
 * it holds the numbering lock on a shared database server. SeparateNetwork builds a network
 * namespace joined to this one by a veth pair, and PrivateServer starts a server listening on that
 * pair's host address. Each Machine is set up against the server with --use-server. The dropped
 * machine runs inside the namespace and prints "held" once it holds the lock, and then its link is
 * cut. The three others then retry saves until each succeeds or 90 seconds pass. Each must succeed
 * within 30 seconds of the cut, and every refusal must name Notices::ServerSaving.
 */
#include "TestSupport.h"

#include "core/base/Notices.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

#include <memory>
#include <vector>

namespace
{

// True only when the process finishes within 30 seconds, exits normally and returns 0. Its output
// goes straight to the test's own channels.
bool ran(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A machine's own network: a namespace joined to this one by a veth pair, whose link the test
// can cut. The server listens on this side's address.
class SeparateNetwork
{
public:
    // The names carry the process id so that parallel runs do not collide. The subnet's third
    // octet is the id modulo 250, plus 1, so it stays between 1 and 250; for example, id 1000
    // gives 10.199.1.
    SeparateNetwork()
        : m_subnet(QStringLiteral("10.199.%1").arg(getpid() % 250 + 1)),
          m_namespace(QStringLiteral("zt%1").arg(getpid())),
          m_hostSide(QStringLiteral("zh%1").arg(getpid())),
          m_machineSide(QStringLiteral("zc%1").arg(getpid()))
    {
        // The steps stop at the first failure and leave m_made false. The destructor still tries
        // to remove the link and the namespace.
        m_made =
            ran("ip", {"netns", "add", m_namespace}) &&
            ran("ip", {"link", "add", m_hostSide, "type", "veth", "peer", "name", m_machineSide}) &&
            ran("ip", {"link", "set", m_machineSide, "netns", m_namespace}) &&
            ran("ip", {"addr", "add", serverAddress() + "/24", "dev", m_hostSide}) &&
            ran("ip", {"link", "set", m_hostSide, "up"}) &&
            ran("ip",
                {"-n", m_namespace, "addr", "add", m_subnet + ".2/24", "dev", m_machineSide}) &&
            ran("ip", {"-n", m_namespace, "link", "set", m_machineSide, "up"}) &&
            ran("ip", {"-n", m_namespace, "link", "set", "lo", "up"});
    }
    ~SeparateNetwork()
    {
        ran("ip", {"link", "del", m_hostSide});
        ran("ip", {"netns", "del", m_namespace});
    }

    bool isMade() const { return m_made; }
    QString serverAddress() const { return m_subnet + ".1"; }
    // Commands given this prefix run inside the namespace, where the only route to the server is
    // the veth link.
    QStringList prefix() const { return {"ip", "netns", "exec", m_namespace}; }
    // Every packet between the machine and the server is lost from now on.
    bool cut() const { return ran("ip", {"link", "set", m_hostSide, "down"}); }

private:
    QString m_subnet;
    QString m_namespace;
    QString m_hostSide;
    QString m_machineSide;
    bool m_made = false;
};

// A server of the test's own, listening on the separate network's address too.
class PrivateServer
{
public:
    // Runs the start script with a temporary data folder and the listening address. The script's
    // trimmed standard output is taken as the connection string, but only when it exits with 0
    // within 60 seconds.
    explicit PrivateServer(const QString &address)
    {
        QProcess start;
        start.start("bash", {QStringLiteral(ZHELVO_TESTS_FOLDER) + "/start-postgres.sh",
                             m_folder.path(), address});
        if (start.waitForFinished(60000) && start.exitCode() == 0)
            m_connection = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    }
    // Members are destroyed after this body runs, so the data folder still exists when the stop
    // script uses it.
    ~PrivateServer()
    {
        QProcess::execute(
            "bash", {QStringLiteral(ZHELVO_TESTS_FOLDER) + "/stop-postgres.sh", m_folder.path()});
    }

    // The connection string from this machine; empty when the server did not start.
    QString connection() const { return m_connection; }

private:
    QTemporaryDir m_folder;
    QString m_connection;
};

} // namespace

// A machine that drops off the network in the middle of a save.
class DroppedMachineTest : public QObject
{
    Q_OBJECT
private slots:
    void othersSaveAgainWithinThirtySeconds_data();
    void othersSaveAgainWithinThirtySeconds();
};

// Two moments for the cut. With no argument, the holding program waits between two statements of
// its save. With "statement", it waits while the server is working on a statement.
void DroppedMachineTest::othersSaveAgainWithinThirtySeconds_data()
{
    QTest::addColumn<QStringList>("holding");
    QTest::newRow("between two statements of the save") << QStringList();
    QTest::newRow("while the server works on a statement") << QStringList{"statement"};
}

void DroppedMachineTest::othersSaveAgainWithinThirtySeconds()
{
    QFETCH(QStringList, holding);
    if (geteuid() != 0)
        QSKIP("a network namespace needs root");
    const SeparateNetwork network;
    if (!network.isMade())
        QSKIP("no network namespace can be made here");
    const PrivateServer server(network.serverAddress());
    QVERIFY2(!server.connection().isEmpty(), "the private server did not start");
    const QString fromHere = server.connection();
    QString fromThere = fromHere;
    // The dropped machine reaches the server across the veth pair, so the loopback host in the
    // connection string is replaced by the server's address on that link.
    fromThere.replace("host=127.0.0.1", "host=" + network.serverAddress());

    // Three machines are set up from the host side, and each must finish setup with status 0.
    std::vector<std::unique_ptr<Machine>> others;
    for (int i = 0; i < 3; ++i) {
        others.push_back(std::make_unique<Machine>());
        QCOMPARE(others.back()->run(ZHELVO_PROGRAM, {"--use-server", fromHere}).status, 0);
    }
    const Machine dropped(network.prefix());
    QCOMPARE(dropped.run(ZHELVO_PROGRAM, {"--use-server", fromThere}).status, 0);

    // The machine has begun its save and holds the numbering lock when its link is cut.
    const std::unique_ptr<QProcess> saving = dropped.start(ZHELVO_HOLD_NUMBERING_LOCK, holding);
    // Waits for the holder's first line, so that the cut comes only after it reports holding the
    // lock.
    QVERIFY(saving->waitForReadyRead(30000));
    QCOMPARE(saving->readLine().trimmed(), "held");
    QVERIFY(network.cut());
    QElapsedTimer sinceCut;
    sinceCut.start();

    // The others keep trying as clerks do; each try ends within seconds.
    std::vector<qint64> savedAfterMs(others.size(), -1);
    QStringList refusals;
    // A round runs while any machine is still waiting and 90 seconds have not passed. It starts a
    // save on every waiting machine, then waits for all of them, so the tries run side by side.
    while (sinceCut.elapsed() < 90000 &&
           std::count(savedAfterMs.begin(), savedAfterMs.end(), -1) > 0) {
        std::vector<std::unique_ptr<QProcess>> tries(others.size());
        for (size_t i = 0; i < others.size(); ++i) {
            if (savedAfterMs[i] < 0)
                tries[i] = others[i]->start(ZHELVO_SAVE_RECEIPTS, {"1"});
        }
        for (size_t i = 0; i < others.size(); ++i) {
            if (!tries[i])
                continue;
            QVERIFY(tries[i]->waitForFinished(60000));
            if (tries[i]->exitCode() == 0)
                savedAfterMs[i] = sinceCut.elapsed();
            else
                refusals << QString::fromUtf8(tries[i]->readAllStandardError()).trimmed();
        }
    }
    // The holder is killed once the rounds end, whatever their outcome.
    saving->kill();
    saving->waitForFinished();
    // A machine that never saved keeps -1, and the count check below fails for it.
    const qint64 slowest = *std::max_element(savedAfterMs.begin(), savedAfterMs.end());
    QStringList each;
    for (const qint64 ms : savedAfterMs)
        each << (ms < 0 ? QStringLiteral("never") : QString::number(ms / 1000.0, 'f', 1));
    qInfo("the other machines saved again after the link was cut: %s s",
          qPrintable(each.join(", ")));
    QVERIFY(std::count(savedAfterMs.begin(), savedAfterMs.end(), -1) == 0);
    QVERIFY2(slowest <= 30000, qPrintable(QString::number(slowest)));
    // Meanwhile they were told at once what holds them up.
    for (const QString &refusal : std::as_const(refusals))
        QVERIFY2(refusal.contains(Notices::ServerSaving), qPrintable(refusal));
}

QTEST_MAIN(DroppedMachineTest)
#include "tst_droppedmachine.moc"
