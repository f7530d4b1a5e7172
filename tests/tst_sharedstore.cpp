#include "TestSupport.h"

#include "data/StoreSchema.h"

#include <QProcess>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

std::unique_ptr<QProcess> startSaving(int receipts)
{
    auto client = std::make_unique<QProcess>();
    client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client->start(QStringLiteral(ZHELVO_SAVE_RECEIPTS), {QString::number(receipts)});
    return client;
}

int storedCount(const ProgramFolderFixture &folder)
{
    return folder.rows("select count(*) from NewReceipt").value(0).value(0).toInt();
}

// The stored numbers are 1 to `count` with seven digits, each once, and the store's next number
// follows the highest.
void verifyNumbering(const ProgramFolderFixture &folder, int count)
{
    QStringList numbers;
    for (const QStringList &row : folder.rows("select NO from NewReceipt"))
        numbers << row.value(0);
    std::sort(numbers.begin(), numbers.end());
    QStringList expected;
    for (int number = 1; number <= count; ++number)
        expected << QString::asprintf("%.7d", number);
    QCOMPARE(numbers, expected);
    QCOMPARE(folder.rows("select NOSet from USER_SET where id = 1"),
             (QList<QStringList>{{QString::asprintf("%.7d", count + 1)}}));
}

} // namespace

// Several clerks saving into one store at the same moment.
class SharedStoreTest : public QObject
{
    Q_OBJECT
private slots:
    void clientsSavingAtOnceGetDistinctConsecutiveNumbers();
    void killedClientLeavesNoHalfReceipt();
};

void SharedStoreTest::clientsSavingAtOnceGetDistinctConsecutiveNumbers()
{
    ProgramFolderFixture folder;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < 4; ++i)
        clients.push_back(startSaving(250));
    for (const auto &client : clients) {
        QVERIFY(client->waitForFinished(120000));
        QCOMPARE(client->exitStatus(), QProcess::NormalExit);
        QCOMPARE(client->exitCode(), 0);
    }
    verifyNumbering(folder, 1000);
}

void SharedStoreTest::killedClientLeavesNoHalfReceipt()
{
    ProgramFolderFixture folder;
    std::unique_ptr<QProcess> client = startSaving(100000);
    QTRY_VERIFY_WITH_TIMEOUT(storedCount(folder) >= 50, 30000);
    client->kill();
    QVERIFY(client->waitForFinished(10000));
    const int stored = storedCount(folder);
    verifyNumbering(folder, stored);
    // The next clerk goes on where the killed one stopped.
    std::unique_ptr<QProcess> next = startSaving(5);
    QVERIFY(next->waitForFinished(30000));
    QCOMPARE(next->exitCode(), 0);
    verifyNumbering(folder, stored + 5);
}

QTEST_MAIN(SharedStoreTest)
#include "tst_sharedstore.moc"
