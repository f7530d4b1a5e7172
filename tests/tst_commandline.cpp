/*
 * Checks command-line handling in two ways: CommandLine::parse is called directly with a program
 * path put before each table row's arguments, and the built executable is started as a child
 * process with the display variables removed and XDG_CONFIG_HOME pointed at a temporary folder.
 * The direct test compares the chosen action, exit status, output text, error text and desktop
 * flag. The process tests compare exit code, output and error text. A last test checks that a
 * --use-local run leaves an ODBC entries file and its folder with no group or other permission
 * bits.
 */
#include "app/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void optionsDecideTheRun_data();
    void optionsDecideTheRun();
    void desktopFolderIsInTheDataHome();
    void builtProgramWorksWithoutADisplay_data();
    void builtProgramWorksWithoutADisplay();
    void dataSourceFileIsItsOwnersOnly();
};

namespace
{

// The result of one child run. runWithoutDisplay fills it with a brace initialiser in declaration
// order, so the field order must match that return statement.
struct Run {
    int status = -1;
    QProcess::ExitStatus exit = QProcess::CrashExit;
    QString output;
    QString errors;
};

// The built program in a terminal without a display, with a configuration folder of its own.
Run runWithoutDisplay(const QStringList &arguments, const QString &config)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing all three variables gives the child the same environment as a terminal with no
    // graphical session.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(variable);
    // The temporary folder is both the configuration home and the working directory, so anything
    // the program writes relative to either lands in the test's own folder.
    environment.insert("XDG_CONFIG_HOME", config);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(config);
    // The executable's path comes from a build-time macro.
    program.start(QStringLiteral(ZHELVO_PROGRAM), arguments);
    program.waitForFinished(30000);
    // Both streams are decoded with the local 8-bit codec, as a terminal would show them.
    return {program.exitCode(), program.exitStatus(),
            QString::fromLocal8Bit(program.readAllStandardOutput()),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

bool fileContains(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // Returns false both when the file cannot be opened and when it lacks the text, so a missing
    // file fails the check.
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
}

} // namespace

// Each row gives the arguments after the program path and what parse must decide: whether the
// program runs, the exit status, a substring expected in the output, a prefix expected in the
// errors, and the desktop flag. An empty output or errors value means nothing may be written
// there. Usage errors exit with 2 and informational options with 0.
void CommandLineTest::optionsDecideTheRun_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<bool>("desktop");
    QTest::newRow("nothing: start as always") << QStringList{} << true << 0 << ""
                                              << "" << false;
    QTest::newRow("from the launcher") << QStringList{"--desktop"} << true << 0 << ""
                                       << "" << true;
    QTest::newRow("version") << QStringList{"--version"} << false << 0 << "zhelvo 2.4.6\n"
                             << "" << false;
    QTest::newRow("short version") << QStringList{"-v"} << false << 0 << "zhelvo 2.4.6\n"
                                   << "" << false;
    QTest::newRow("help") << QStringList{"--help"} << false << 0 << "--desktop"
                          << "" << false;
    QTest::newRow("help with Qt's options")
        << QStringList{"--help-all"} << false << 0 << "--desktop"
        << "" << false;
    QTest::newRow("unknown option") << QStringList{"--bogus"} << false << 2 << ""
                                    << "Unknown option 'bogus'." << false;
    QTest::newRow("a stray argument") << QStringList{"ledger.zvd"} << false << 2 << ""
                                      << "Unexpected argument 'ledger.zvd'." << false;
}

void CommandLineTest::optionsDecideTheRun()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, runs);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    QFETCH(bool, desktop);
    // parse takes argv-style input, so a program path goes first, where argv[0] would be.
    const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/zhelvo"} + arguments);
    QCOMPARE(line.action == CommandLine::Action::Run, runs);
    QCOMPARE(line.exitStatus, status);
    // The expected output is matched as a substring, so the help rows only check that the
    // --desktop option is listed.
    QVERIFY2(output.isEmpty() ? line.output.isEmpty() : line.output.contains(output),
             qPrintable(line.output));
    QVERIFY2(errors.isEmpty() ? line.errors.isEmpty() : line.errors.startsWith(errors),
             qPrintable(line.errors));
    // Every error row must also carry the usage text, recognised by the --desktop option name in
    // it.
    if (!errors.isEmpty())
        QVERIFY(line.errors.contains("--desktop")); // with the usage
    QCOMPARE(line.desktop, desktop);
}

void CommandLineTest::desktopFolderIsInTheDataHome()
{
    // The path contains a space, to check that it is used as given. The variable stays set for the
    // rest of this process.
    qputenv("XDG_DATA_HOME", "/tmp/clerk data");
    QCOMPARE(CommandLine::desktopDataFolder(), "/tmp/clerk data/zhelvo");
}

// The rows show which runs finish without a window. Version and help print and exit 0, and an
// unknown option exits 2. --use-local prints its store. A server at port 1 of the loopback
// address, with connect_timeout=2, makes --use-server and --copy-to-server exit 1 within seconds.
// A start with no arguments exits 1 with its no-display message on standard error.
void CommandLineTest::builtProgramWorksWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("errors");
    QTest::newRow("version") << QStringList{"--version"} << 0 << "zhelvo 2.4.6\n"
                             << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "~/.pgpass"
                          << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "Unknown option 'bogus'.";
    QTest::newRow("the folder's store") << QStringList{"--use-local"} << 0 << "ZVPrintData: "
                                        << "";
    QTest::newRow("a server that does not answer")
        << QStringList{"--use-server", "host=127.0.0.1 port=1 dbname=x connect_timeout=2"} << 1
        << ""
        << "";
    QTest::newRow("a copy to a server that does not answer")
        << QStringList{"--copy-to-server", "host=127.0.0.1 port=1 dbname=x connect_timeout=2"} << 1
        << ""
        << "";
    QTest::newRow("a window start") << QStringList{} << 1 << ""
                                    << "zhelvo: 没有图形显示 (DISPLAY)，不能打开窗口。\n";
}

void CommandLineTest::builtProgramWorksWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, errors);
    const QTemporaryDir config;
    const Run run = runWithoutDisplay(arguments, config.path());
    // A crash leaves the exit code meaningless, so a normal exit is required before the status is
    // compared.
    QCOMPARE(run.exit, QProcess::NormalExit);
    QCOMPARE(run.status, status);
    QVERIFY2(run.output.contains(output), qPrintable(run.output));
    // Here an empty expected errors value accepts any error text, unlike in optionsDecideTheRun,
    // where empty means none.
    QVERIFY2(errors.isEmpty() || run.errors.startsWith(errors), qPrintable(run.errors));
    // contains is case-sensitive, so this rejects any error text with display in lower case, while
    // the no-display row's message, which spells DISPLAY in capitals, still passes.
    QVERIFY2(!run.errors.contains("display"), qPrintable(run.errors));
}

// Before the run, an empty entries file is made with read access for group and others. The
// --use-local run must then leave neither the file nor its ODBC folder with any group or other
// bit, and the file must name the QSQLITE driver.
void CommandLineTest::dataSourceFileIsItsOwnersOnly()
{
    const QTemporaryDir config;
    const QString entries = config.path() + "/ODBC/odbc.ini";
    QVERIFY(QDir().mkpath(config.path() + "/ODBC"));
    QFile older(entries); // as an earlier version wrote it
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.close();
    QVERIFY(older.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                 QFile::ReadOther));
    QCOMPARE(runWithoutDisplay({"--use-local"}, config.path()).status, 0);
    // Every group and other bit. Masking the permissions with it must give an empty set.
    const QFile::Permissions everyone = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(entries).permissions() & everyone, QFile::Permissions());
    QCOMPARE(QFileInfo(config.path() + "/ODBC").permissions() & everyone, QFile::Permissions());
    QVERIFY(fileContains(entries, "Driver=QSQLITE"));
}

QTEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
