/*
 * Turns the program's arguments into one CommandLine: run the program, exit with text to print, or
 * run one store command, with its connection string where it takes one. The options are tested in
 * a fixed order and the first one set decides the action, so --use-server given with --use-local
 * yields UseServer alone. A parse error or a stray positional argument ends with status 2 and puts
 * the help text after the error. --desktop is read in every case, errors included.
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace
{

// The exit status for an option parse fails on and for any positional argument.
constexpr int UsageError = 2;

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("收款收据 — a receipt book for small offices."));
    // addHelpOption also answers --help-all, which is why that name is tested on its own below.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // The help text shows the data folder as it resolves at this run, with the platform's
    // separators.
    const QCommandLineOption desktop(
        QStringLiteral("desktop"),
        QStringLiteral("Work in the clerk's data folder (%1) instead of the current folder.")
            .arg(QDir::toNativeSeparators(desktopDataFolder())));
    parser.addOption(desktop);
    const QCommandLineOption useServer(
        QStringLiteral("use-server"),
        QStringLiteral("Keep the ledger in a PostgreSQL database that several machines share."
                       " Keep the password in ~/.pgpass (mode 0600) rather than in the string;"
                       " a password given in the string is kept in a file only you may read."),
        QStringLiteral("connection string"));
    const QCommandLineOption setupServer(
        QStringLiteral("setup-server"),
        QStringLiteral(
            "Once, with the login that owns the database: make the ledger's tables, let the"
            " server keep the operation log with a key no machine holds, and make a login for"
            " the clerks' machines (<database>_clerk), which may save but never change or delete"
            " a row of the log. Prints the --use-server line for the machines. An office that"
            " keeps using one login for everything has a log only as strong as that login."),
        QStringLiteral("connection string"));
    const QCommandLineOption useLocal(
        QStringLiteral("use-local"),
        QStringLiteral("Keep the ledger in the data folder again (ZVPrintData.zvd)."));
    const QCommandLineOption copyToServer(
        QStringLiteral("copy-to-server"),
        QStringLiteral("Copy the data folder's whole ledger into an empty PostgreSQL database."),
        QStringLiteral("connection string"));
    const QCommandLineOption verifyLog(
        QStringLiteral("verify-log"),
        QStringLiteral("Check the operation log: its hash chain (on a shared server the server"
                       " checks it), that it still holds every row it held when last checked, and"
                       " that the receipts agree with it. Prints \"记录完整\" (status 0) or what"
                       " does not fit, one finding a line (status 1)."));
    const QCommandLineOption newLogKey(
        QStringLiteral("new-log-key"),
        QStringLiteral("Make a new key for the operation log when its key file is lost for good;"
                       " the rows written before no longer fit the chain."));
    // --desktop was added on its own; of these six store commands only the first one set in the
    // chain below is acted on.
    parser.addOptions({useServer, setupServer, useLocal, copyToServer, verifyLog, newLogKey});

    CommandLine result;
    // parse() reports errors instead of ending the process as process() would, so every outcome,
    // help and version included, goes back to the caller as text and a status.
    if (!parser.parse(arguments)) {
        result.action = Action::Exit;
        result.exitStatus = UsageError;
        result.errors = parser.errorText() + QLatin1Char('\n') + parser.helpText();
    } else if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::Exit;
        result.exitStatus = UsageError;
        result.errors = QStringLiteral("Unexpected argument '%1'.\n")
                            .arg(parser.positionalArguments().first()) +
                        parser.helpText();
    } else if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Help leaves exitStatus at 0 and fills output, not errors.
        result.action = Action::Exit;
        result.output = parser.helpText();
    } else if (parser.isSet(version)) {
        result.action = Action::Exit;
        result.output = QStringLiteral("zhelvo %1\n").arg(QStringLiteral(ZHELVO_VERSION));
    } else if (parser.isSet(useServer)) {
        result.action = Action::UseServer;
        result.server = parser.value(useServer);
    } else if (parser.isSet(setupServer)) {
        result.action = Action::SetupServer;
        result.server = parser.value(setupServer);
    } else if (parser.isSet(useLocal)) {
        result.action = Action::UseLocal;
    } else if (parser.isSet(copyToServer)) {
        result.action = Action::CopyToServer;
        result.server = parser.value(copyToServer);
    } else if (parser.isSet(verifyLog)) {
        result.action = Action::VerifyLog;
    } else if (parser.isSet(newLogKey)) {
        result.action = Action::NewLogKey;
    }
    // Set after the chain, so --desktop also holds when the action is Exit.
    result.desktop = parser.isSet(desktop);
    return result;
}

// The zhelvo subfolder of the generic data location; the folder is only named here, not created.
QString CommandLine::desktopDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("zhelvo"));
}
