#include "CReceiptBookApp.h"
#include "CommandLine.h"
#include "StoreCommands.h"
#include "gui/controls/MessageBoxes.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLocale>

#include <cstdio>
#include <memory>
#include <optional>

namespace
{

QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/%1x%1/zhelvo.png").arg(size), QSize(size, size));
    return icon;
}

void nameTheProgram()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zhelvo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZHELVO_VERSION));
}

QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A window needs a display; without one Qt would end the run with a core dump.
bool hasDisplay()
{
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    }
    return false;
}

int printAndExit(const CommandLine &commandLine)
{
    std::fputs(commandLine.output.toLocal8Bit().constData(), stdout);
    std::fputs(commandLine.errors.toLocal8Bit().constData(), stderr);
    return commandLine.exitStatus;
}

// Started from the launcher, the program keeps its ledger in the clerk's data folder; otherwise
// in the folder it was started in. Nothing when the data folder cannot be made.
std::optional<QString> programFolder(const CommandLine &commandLine, bool windows)
{
    if (!commandLine.desktop)
        return QDir::currentPath();
    const QString folder = CommandLine::desktopDataFolder();
    if (!QDir().mkpath(folder)) {
        const QString text =
            QStringLiteral("不能创建数据文件夹：\n%1").arg(QDir::toNativeSeparators(folder));
        if (windows)
            MessageBoxes::warn(nullptr, text);
        else
            std::fputs(qPrintable(text + QLatin1Char('\n')), stderr);
        return std::nullopt;
    }
    return folder;
}

// The modes that print and end, or work on the store, need no window system.
int runOnTerminal(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    nameTheProgram();
    // Parsed again now that the usage can name the program.
    const CommandLine commandLine = CommandLine::parse(QCoreApplication::arguments());
    if (commandLine.action == CommandLine::Action::Exit)
        return printAndExit(commandLine);
    const std::optional<QString> folder = programFolder(commandLine, false);
    if (!folder)
        return 1;
    return StoreCommands::run(commandLine, *folder);
}

} // namespace

int main(int argc, char *argv[])
{
    // The program speaks Chinese whatever the locale: calendars, dates, choosers.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const CommandLine asked = CommandLine::parse(rawArguments(argc, argv));
    const bool usageError = asked.action == CommandLine::Action::Exit && asked.exitStatus != 0;
    // A usage error may be an option of Qt's own, which only a window start takes.
    if (asked.action != CommandLine::Action::Run && (!usageError || !hasDisplay()))
        return runOnTerminal(argc, argv);
    if (!hasDisplay()) {
        std::fputs("zhelvo: 没有图形显示 (DISPLAY)，不能打开窗口。\n", stderr);
        return 1;
    }
    QApplication application(argc, argv);
    nameTheProgram();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.zhelvo.ReceiptBook"));
    const CommandLine commandLine = CommandLine::parse(QApplication::arguments());
    if (commandLine.action == CommandLine::Action::Exit)
        return printAndExit(commandLine);
    QApplication::setWindowIcon(programIcon());
    const std::optional<QString> folder = programFolder(commandLine, true);
    if (!folder)
        return 1;
    if (commandLine.action != CommandLine::Action::Run)
        return StoreCommands::run(commandLine, *folder);
    CReceiptBookApp receiptBook(*folder);
    receiptBook.InitInstance();
    return 0;
}
