// Saves receipts one after another as clerks do, on the store the user's data source entry
// names: each form is begun with the store's next number and saved with it. Prints the number
// each receipt was stored with; a notice the program would show goes to the error output.
// Usage: save_receipts COUNT

#include "core/base/Notices.h"
#include "core/receipts/ReceiptStore.h"
#include "core/settings/StoredSettings.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // What the program would show the clerk goes to the error output.
    Notices::setHandler([](const Notice &notice) {
        std::fprintf(stderr, "save_receipts: %s\n", qPrintable(notice.text));
    });
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 1;
    for (int i = 0; i < count; ++i) {
        StoredSettings settings;
        settings.LoadStoredSettings();
        const Receipt receipt{settings.nextNumber,
                              QStringLiteral("2016-05-20 10:00:00"),
                              QStringLiteral("张三"),
                              QStringLiteral("房租"),
                              QStringLiteral("现金"),
                              10000,
                              QString(),
                              QString(),
                              QString()};
        const std::optional<ReceiptStore::Inserted> inserted = ReceiptStore::InsertReceipt(
            QStringLiteral("save_receipts"), receipt, settings, settings.nextNumber);
        if (!inserted)
            return 1;
        std::printf("%s\n", qPrintable(inserted->number));
        std::fflush(stdout);
    }
    return 0;
}
