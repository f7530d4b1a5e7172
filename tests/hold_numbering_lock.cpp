// A machine in the middle of a save: begins the recorded action, which takes the numbering lock
// on the store the user's data source entry names, prints "held" and waits until it is killed
// (or its network is cut), as a machine between two statements of its save; with "statement",
// as one whose statement the server is still working on.
// Usage: hold_numbering_lock [statement]

#include "core/audit/OperationLog.h"
#include "core/base/Notices.h"
#include "core/store/StoreConnection.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    Notices::setHandler([](const Notice &notice) {
        std::fprintf(stderr, "hold_numbering_lock: %s\n", qPrintable(notice.text));
    });
    StoreConnection store;
    if (!OperationLog::beginRecorded(store))
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    if (argc > 1 && QByteArray(argv[1]) == "statement")
        store.execute(QStringLiteral("select pg_sleep(600)"));
    else
        QThread::sleep(600);
    return 0;
}
