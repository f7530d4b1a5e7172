// Measures the operation log: a save with its log row against the same save without it, in the
// same run; the check of a whole chain of generated log rows against the bare read of those
// rows; and opening the log's window on them, filtering it and sorting it by a column.
// Usage: bench_audit [LOG ROWS...] (default 100000 1000000).

#include "BenchSupport.h"

#include "core/audit/LogChain.h"
#include "core/audit/LogKey.h"
#include "core/audit/OperationLog.h"
#include "core/receipts/ReceiptStore.h"
#include "core/settings/StoredSettings.h"
#include "core/store/DataSource.h"
#include "core/store/StoreConnection.h"
#include "gui/audit/COperationLogDlg.h"
#include "gui/reports/CSortListCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>

namespace
{

// The one receipt each timed save writes; its number is left empty because each save supplies one.
const Receipt Sample{QString(),
                     QStringLiteral("2016-05-20 10:00:00"),
                     QStringLiteral("张三"),
                     QStringLiteral("房租"),
                     QStringLiteral("现金"),
                     10000,
                     QString(),
                     QString(),
                     QString()};

// The save as it was before the log: the same statements in one transaction, no log row.
void saveWithoutTheLog(StoredSettings &settings)
{
    // Writing to USER_SET first makes the transaction take SQLite's write lock before the number
    // is read.
    StoreConnection store;
    store.transaction();
    store.execute(QStringLiteral("update USER_SET set NOSet = NOSet where id = ?"), {1});
    const QString number =
        store.firstColumn(QStringLiteral("select NOSet from USER_SET"))->value(0);
    store.query(QStringLiteral("insert into NewReceipt (NO, Ndate, name, Nitems, payMoudle, money,"
                               " company, Naccountant, remark, standby1)"
                               " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning id"),
                {number, Sample.dateTime, Sample.payer, Sample.items, Sample.payModule,
                 Money::text(Sample.amount), QString(), QString(), QString(), QString()});
    // Storing the next number in settings lets each save continue the sequence, and both loops
    // share it.
    settings.nextNumber = nextReceiptNumber(number);
    SettingsWriter::saveFormDefaults(store, settings);
    store.commit();
}

// A store of 10,000 receipts; each timing covers 200 saves, and of 9 rounds the fastest counts,
// starting from 1e300 so that the first measured time always replaces it.
void measureSaves()
{
    const GeneratedStore store(10000);
    StoredSettings settings;
    settings.LoadStoredSettings();
    constexpr int Saves = 200;
    double withLog = 1e300;
    double without = 1e300;
    // Alternated, so that both meet the same machine; the fastest round of each counts.
    for (int round = 0; round < 9; ++round) {
        without = std::min(without, millisecondsOf([&] {
                               for (int i = 0; i < Saves; ++i)
                                   saveWithoutTheLog(settings);
                           }));
        withLog = std::min(withLog, millisecondsOf([&] {
                               for (int i = 0; i < Saves; ++i)
                                   ReceiptStore::InsertReceipt(QStringLiteral("admin"), Sample,
                                                               settings, settings.nextNumber);
                           }));
    }
    // Per-save times are the fastest round divided by 200: rounds of 30 ms and 20 ms print 0.150,
    // 0.100 and 1.50 x.
    std::printf("save: %.3f ms with its log row, %.3f ms without (%.2f x)\n", withLog / Saves,
                without / Saves, withLog / without);
}

// Log rows as the program writes them, chained with the store's key, in one transaction.
void generateLog(int rows)
{
    const QByteArray key = *LogKey::forStore(DataSource::current(), true);
    const QString name = QStringLiteral("log generator");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(DataSource::current().database);
        db.open();
        db.transaction();
        QSqlQuery insert(db);
        // The nine fields below fill the hashed columns in order, and the tenth placeholder takes
        // the hash, so hashedColumns must name exactly those nine in that order.
        insert.prepare(QStringLiteral("insert into OperationLog (%1, hash)"
                                      " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                           .arg(LogChain::hashedColumns()));
        const QStringList users = {"admin", "张三", "李四"};
        const QStringList actions = {LogAction::Save, LogAction::Print, LogAction::Void};
        QString previous;
        // Ids run from 1; the date moves on one day every 300 rows (i = 299 is 2016-01-01, i = 300
        // is 2016-01-02), and users and actions cycle by i % 3.
        for (int i = 1; i <= rows; ++i) {
            const QString number = QString::asprintf("%.7d", i);
            const QStringList fields = {QString::number(i),
                                        QDateTime(QDate(2016, 1, 1).addDays(i / 300), QTime(9, 30))
                                            .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                        users[i % users.size()],
                                        QStringLiteral("front-desk"),
                                        actions[i % actions.size()],
                                        QString::number(i),
                                        number,
                                        QString(),
                                        OperationLog::details({{"NO", number},
                                                               {"Ndate", "2016-05-20 10:00:00"},
                                                               {"name", "某某科技有限公司"},
                                                               {"Nitems", "物业管理费"},
                                                               {"money", "1234.50"},
                                                               {"standby1", ""}})};
            // Each hash is computed from the one before it, starting from an empty string, so rows
            // must be hashed and inserted in id order.
            previous = LogChain::linkHash(key, previous, fields);
            for (const QString &field : fields)
                insert.addBindValue(field);
            insert.addBindValue(previous);
            insert.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(name);
}

void measureLog(int rows)
{
    // An empty receipt store; generateLog and verify both work on DataSource::current().
    const GeneratedStore store(0);
    generateLog(rows);
    std::printf("\n%d log rows\n", rows);
    const QString all = QStringLiteral("select %1, hash from OperationLog order by id")
                            .arg(LogChain::hashedColumns());
    // The first read is not timed, so the timed reads find the file already cached.
    bareRead(store.path(), all); // warms the file cache
    const double bare = fastestOf(3, [&] { bareRead(store.path(), all); });
    std::optional<LogChain::Verdict> verdict;
    // verdict keeps the result of the last run, which is printed below.
    const double check = fastestOf(3, [&] { verdict = LogChain::verify(); });
    std::printf(
        "  check of the chain    %8.1f ms (%s, %lld rows); bare read of the rows %8.1f ms\n", check,
        qPrintable(verdict->text()), static_cast<long long>(verdict->rowsChecked), bare);

    std::unique_ptr<COperationLogDlg> window;
    // Each run replaces the window, destroying the one before; grab forces a full paint so that
    // the time covers drawing.
    const double open = fastestOf(3, [&] {
        window = std::make_unique<COperationLogDlg>();
        window->show();
        window->grab();
    });
    auto *list = window->findChild<CSortListCtrl *>("logList");
    // Filters on one user through the window's own controls, found by object name, and grabs so
    // that the filtered rows are drawn.
    const double filter = millisecondsOf([&] {
        window->findChild<QComboBox *>("logUser")->setCurrentText(QStringLiteral("张三"));
        window->findChild<QPushButton *>("logQuery")->click();
        window->grab();
    });
    const int filtered = list->listModel()->rowCount();
    // Clears the filter outside the timing, so the sort below works on every row.
    window->findChild<QComboBox *>("logUser")->setCurrentText(QString());
    window->findChild<QPushButton *>("logQuery")->click();
    const double sort = millisecondsOf([&] {
        QHeaderView *header = list->horizontalHeader();
        // A click 5 px inside header section 4, the column printed as the action, sorts as a
        // user's header click would.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(4) + 5, 5));
        window->grab();
    });
    const double toEnd = millisecondsOf([&] {
        list->scrollToBottom();
        window->grab();
    });
    std::printf("  open the window       %8.1f ms\n"
                "  filter by one user    %8.1f ms (%d rows)\n"
                "  sort by the action    %8.1f ms\n"
                "  scroll to the end     %8.1f ms\n"
                "  memory now %.0f MB, at most %.0f MB\n",
                open, filter, filtered, sort, toEnd, residentMegabytes(), peakMegabytes());
}

} // namespace

int main(int argc, char *argv[])
{
    // QApplication is needed before any widget; the saves are measured once, then the log at each
    // size.
    QApplication application(argc, argv);
    measureSaves();
    for (int rows : receiptCounts(argc, argv))
        measureLog(rows);
    return 0;
}
