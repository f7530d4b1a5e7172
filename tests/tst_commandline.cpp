#include "app/CommandLine.h"

#include <QTest>

class CommandLineTest : public QObject
{
    Q_OBJECT
private slots:
    void optionsDecideTheRun_data();
    void optionsDecideTheRun();
    void desktopFolderIsInTheDataHome();
};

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
    const CommandLine line = CommandLine::parse(QStringList{"/usr/bin/zhelvo"} + arguments);
    QCOMPARE(line.action == CommandLine::Action::Run, runs);
    QCOMPARE(line.exitStatus, status);
    QVERIFY2(output.isEmpty() ? line.output.isEmpty() : line.output.contains(output),
             qPrintable(line.output));
    QVERIFY2(errors.isEmpty() ? line.errors.isEmpty() : line.errors.startsWith(errors),
             qPrintable(line.errors));
    if (!errors.isEmpty())
        QVERIFY(line.errors.contains("--desktop")); // with the usage
    QCOMPARE(line.desktop, desktop);
}

void CommandLineTest::desktopFolderIsInTheDataHome()
{
    qputenv("XDG_DATA_HOME", "/tmp/clerk data");
    QCOMPARE(CommandLine::desktopDataFolder(), "/tmp/clerk data/zhelvo");
}

QTEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
