#include "app/CReceiptBookApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zhelvo"));
    // The run ends when the main window is closed, not when it hides for the print preview.
    QApplication::setQuitOnLastWindowClosed(false);
    CReceiptBookApp receiptBook;
    receiptBook.InitInstance();
    return 0;
}
