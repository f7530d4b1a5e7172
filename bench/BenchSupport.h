#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

#include <algorithm>

// A program folder with a store of generated receipts, for measuring.
class GeneratedStore
{
public:
    explicit GeneratedStore(int receipts);
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// Every row and column of the statement read forward-only as text through Qt SQL, nothing
// kept; returns the characters read.
qint64 bareRead(const QString &folder,
                const QString &statement = QStringLiteral("select * from NewReceipt"),
                const QVariantList &values = {});

// The time the sqlite3 program takes to run the statement on the folder's store, start to end.
double sqliteProgram(const QString &folder, const QString &statement);

// The store sizes named on the command line, 100,000 and 1,000,000 receipts when none is.
QList<int> receiptCounts(int argc, char *argv[]);

// Resident memory of this process, in megabytes: now, and the most it has had so far.
double residentMegabytes();
double peakMegabytes();

template <typename Work> double millisecondsOf(Work work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// The fastest of several runs, which is the least disturbed by the rest of the machine.
template <typename Work> double fastestOf(int runs, Work work)
{
    double fastest = millisecondsOf(work);
    for (int i = 1; i < runs; ++i)
        fastest = std::min(fastest, millisecondsOf(work));
    return fastest;
}
