#include "app/CReceiptBookApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zhelvo"));
    CReceiptBookApp receiptBook;
    receiptBook.InitInstance();
    return 0;
}
