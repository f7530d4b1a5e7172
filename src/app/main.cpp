#include "app/CReceiptBookApp.h"
#include "app/CommandLine.h"
#include "app/SharedValues.h"
#include "app/StoreCommands.h"
#include "ui/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QIcon>

#include <cstdio>

namespace
{

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/zhelvo.png").arg(size), QSize(size, size));
    return icon;
}

// Started from the launcher, the program keeps its ledger in the clerk's data folder.
bool useDesktopDataFolder()
{
    const QString folder = CommandLine::desktopDataFolder();
    if (!QDir().mkpath(folder)) {
        MessageBoxes::warn(
            nullptr,
            QStringLiteral("不能创建数据文件夹：\n%1").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    shared().programFolder = folder;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zhelvo"));
    QApplication::setApplicationVersion(QStringLiteral(ZHELVO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zhelvo.ReceiptBook"));
    const CommandLine commandLine = CommandLine::parse(QApplication::arguments());
    if (commandLine.action == CommandLine::Action::Exit) {
        std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.errors.toLocal8Bit().constData(), stderr);
        return commandLine.exitStatus;
    }
    QApplication::setWindowIcon(programIcon());
    if (commandLine.desktop && !useDesktopDataFolder())
        return 1;
    if (commandLine.action != CommandLine::Action::Run)
        return StoreCommands::run(commandLine, shared().programFolder == QLatin1String("null")
                                                   ? QDir::currentPath()
                                                   : shared().programFolder);
    CReceiptBookApp receiptBook;
    receiptBook.InitInstance();
    return 0;
}
