/*
 * Tests the help menu, the help page, the about box with its update check, and the hyperlink
 * label. initTestCase starts python3's http.server on a free local port, serving a temporary
 * folder. updateCheckAnswers writes a version file into that folder and points the program's
 * update settings at the server. init gives each test a fresh program folder, a recorder that
 * answers every message box, and an exit hook that collects statuses. cleanup removes the hooks
 * before it drops the recorder and the folder.
 */
#include "TestSupport.h"

#include "core/maintenance/ProgramExit.h"
#include "gui/controls/CLinkStatic.h"
#include "gui/controls/DesktopFiles.h"
#include "gui/desk/CAboutDlg.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/desk/HelpFile.h"
#include "gui/desk/UpdateCheck.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <memory>

namespace
{

void writeFile(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first, so a nested path such as ZV_update/version.txt under
    // the served folder can be written; WriteOnly truncates any earlier content.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

int freePort()
{
    // Listening on port 0 lets the system pick an unused port. The probe closes as it leaves
    // scope, so the port is free again for the HTTP server.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void enter(QWidget *widget)
{
    // A synthetic enter event at (2, 2), with the same point mapped to the window and to the
    // screen, so hover handling runs without moving the real pointer.
    const QPointF inside(2, 2);
    QEnterEvent event(inside, widget->mapTo(widget->window(), inside), widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    // A Leave event carries no position, so a plain QEvent is enough.
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class AboutTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void helpMenuOffersHelpAndAbout();
    void helpIsTheFoldersFileOrTheProgramsPage();
    void f1WithoutADesktopProgramShowsTheHelpInAWindow();
    void aboutBoxOpensOnTheContactNumber();
    void progressTextCyclesUntilTheCheckEnds();
    void updateCheckAnswers_data();
    void updateCheckAnswers();
    void programMayEndWhileACheckWaits();
    void linkOpensItsAddressAndIsVisited();
    void linkUnderlineFollowsItsMode();
    void linkThatCannotOpenSaysSo();

private:
    // The served folder lives for the whole test case, so every row of updateCheckAnswers shares
    // it.
    QTemporaryDir m_server;
    // The http.server process, started once in initTestCase and killed in cleanupTestCase.
    QProcess m_http;
    int m_port = 0;
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    // Each status passed to ProgramExit while the hook is set. An update that was found shows here
    // as a single 0.
    QList<int> m_exits;
};

void AboutTest::initTestCase()
{
    // The update server of this test: a folder served on 127.0.0.1.
    m_port = freePort();
    m_http.start("/usr/bin/python3", {"-m", "http.server", "--bind", "127.0.0.1",
                                      QString::number(m_port), "--directory", m_server.path()});
    QVERIFY(m_http.waitForStarted());
    // waitForStarted only says the process exists. This retries a connection with a 200 ms wait
    // for up to 10 s, until the server really accepts, so the first check does not race its
    // startup.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, quint16(m_port));
            return socket.waitForConnected(200);
        }(),
        10000);
}

void AboutTest::cleanupTestCase()
{
    m_http.kill();
    // Waiting after the kill lets the process end before m_http is destroyed.
    m_http.waitForFinished();
}

void AboutTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_exits.clear();
    // The lambda captures this test, which is why cleanup clears the hook first.
    ProgramExit::setHook([this](int status) { m_exits << status; });
    // Drops any opener an earlier test installed; tests that watch opened links set their own.
    CLinkStatic::setOpener({});
}

void AboutTest::cleanup()
{
    // The hooks are cleared before the recorder and folder go, so none is left pointing into this
    // test's members.
    ProgramExit::setHook({});
    CLinkStatic::setOpener({});
    m_boxes.reset();
    m_folder.reset();
}

void AboutTest::helpMenuOffersHelpAndAbout()
{
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    QStringList entries;
    // A zero-delay timer fires inside the popup's own event loop once the click has opened the
    // menu. It records the menu's object name and title, then each action as "objectName text", or
    // "-" for a separator. It then closes the menu, so that mouseClick returns.
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        entries << menu->objectName() + " " + menu->title();
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? "-" : action->objectName() + " " + action->text());
        menu->close();
    });
    QTest::mouseClick(main.findChild<QPushButton *>("11"), Qt::LeftButton);
    // Entries are named by numeric ids: the help entry, a separator, then the about entry.
    QCOMPARE(entries, (QStringList{"156 帮助菜单", "32776 帮助(&H)...", "-", "32778 关于(&A)..."}));
}

void AboutTest::helpIsTheFoldersFileOrTheProgramsPage()
{
    // With no help file in the program folder, the path is the bundled HTML page, checked by two
    // phrases of its text.
    const QString page = HelpFile::helpPath(m_folder->path());
    QVERIFY(page.endsWith(".html"));
    QVERIFY(fileBytes(page).contains("收款收据 使用帮助"));
    QVERIFY(fileBytes(page).contains("导出备份数据库"));
    // Once the folder holds HelpFile::ProgramFolderHelp, even with placeholder bytes, helpPath
    // returns it instead of the HTML page.
    writeFile(m_folder->filePath(HelpFile::ProgramFolderHelp), "chm");
    QCOMPARE(HelpFile::helpPath(m_folder->path()), m_folder->filePath(HelpFile::ProgramFolderHelp));
}

// F1 where the desktop has no program for the page: the page opens in a window of the program.
void AboutTest::f1WithoutADesktopProgramShowsTheHelpInAWindow()
{
    // An opener that always fails plays a desktop with no program for the page.
    DesktopFiles::setOpener([](const QUrl &) { return false; });
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    QString title;
    QString shown;
    {
        // The watcher is scoped to the key press, so it stops before the opener is reset. Escape
        // closes the help window, which lets the modal run and the keyClick return.
        const NextModalWindow help([&](QWidget *window) {
            title = window->windowTitle();
            shown = window->findChild<QTextBrowser *>("helpPage")->toPlainText();
            QTest::keyClick(window, Qt::Key_Escape);
        });
        // F1 goes to whichever widget holds focus, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    }
    DesktopFiles::setOpener({});
    QCOMPARE(title, "帮助");
    QVERIFY2(shown.contains("收款收据 使用帮助"), qPrintable(shown.left(200)));
}

void AboutTest::aboutBoxOpensOnTheContactNumber()
{
    // Setting done beforehand and expecting it cleared after showing checks that opening the box
    // starts a fresh update check.
    UpdateCheck::done = true;
    CAboutDlg box;
    box.show();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    QVERIFY(!UpdateCheck::done);
    auto *contact = box.findChild<QLineEdit *>("1051");
    QVERIFY(contact->hasFocus());
    // The whole contact number is selected when the box opens.
    QCOMPARE(contact->selectedText(), contact->text());
    QVERIFY(contact->isReadOnly());
    QStringList texts;
    for (QLabel *label : box.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains("Zhelvo V2.4.6  正式版"));
    auto *progress = box.findChild<QLabel *>("1044");
    // The progress label starts hidden, yet its text and blue colour (0, 0, 255) are already set.
    QVERIFY(!progress->isVisible());
    QCOMPARE(progress->text(), "正在连接网络，检测新版本 · · ·");
    QCOMPARE(progress->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    auto *link = box.findChild<CLinkStatic *>("1062");
    QVERIFY(link->font().underline());
    QVERIFY(!link->toolTip().isEmpty());
    QVERIFY(box.findChild<QPushButton *>("1")->isDefault());
    QCOMPARE(box.findChild<QPushButton *>("1055")->text(), "在线升级(&U)");
}

void AboutTest::progressTextCyclesUntilTheCheckEnds()
{
    CAboutDlg box;
    box.show();
    auto *progress = box.findChild<QLabel *>("1044");
    // Each OnTimer appends a group of dots to the fixed prefix, and mid(base.size()) keeps only
    // that suffix. Traced over four ticks: " ·", " · ·", " · · ·", then " ·" again, so the cycle
    // has three steps.
    const QString base = CAboutDlg::Progress;
    QStringList shown;
    for (int tick = 0; tick < 4; ++tick) {
        box.OnTimer();
        shown << progress->text().mid(base.size());
    }
    QCOMPARE(shown, (QStringList{" ·", " · ·", " · · ·", " ·"}));
    // The label is shown by hand because no check ran to show it; with done set, the next tick
    // must hide it.
    progress->show();
    UpdateCheck::done = true;
    box.OnTimer();
    QVERIFY(!progress->isVisible());
}

void AboutTest::updateCheckAnswers_data()
{
    QTest::addColumn<QByteArray>("versionFile"); // empty: none on the server
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("updates");
    // The rows are a matching number with a CRLF ending, a higher number followed by notes,
    // non-numeric text, binary bytes, 10 MiB of digits, and a missing file. Only the higher number
    // leads to an update, and only the missing file gives the network message.
    QTest::newRow("same version") << QByteArray("246\r\n") << "此版本为最新版本" << false;
    QTest::newRow("newer version") << QByteArray("247\nnotes") << "" << true;
    QTest::newRow("no number") << QByteArray("abc") << "此版本为最新版本" << false;
    QTest::newRow("not text") << QByteArray("\x89PNG\r\n\x1a\n", 8) << "此版本为最新版本" << false;
    QTest::newRow("huge") << QByteArray(10 * 1024 * 1024, '9') << "此版本为最新版本" << false;
    QTest::newRow("no version file") << QByteArray() << "网络连接不通" << false;
}

void AboutTest::updateCheckAnswers()
{
    QFETCH(QByteArray, versionFile);
    QFETCH(QString, message);
    QFETCH(bool, updates);
    const QString file = QDir(m_server.path()).filePath("ZV_update/version.txt");
    // Removing first matters because every row shares m_server. The "no version file" row needs
    // the file absent, so the server answers 404.
    QFile::remove(file);
    if (!versionFile.isEmpty())
        writeFile(file, versionFile);
    QTemporaryDir updaterFolder;
    const QString updater = QDir(updaterFolder.path()).filePath("updater.sh");
    // The updater is a shell script that creates a file named updated beside itself, so the test
    // can see that it ran.
    writeFile(updater, "#!/bin/sh\ntouch \"$(dirname \"$0\")/updated\"\n");
    // Owner-only permissions that include execute, so the program can run the script.
    QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // The QSettings object is scoped so it is destroyed, and its values written to the INI
        // file, before the box reads them.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Zhelvo", "zhelvo");
        settings.setValue("Update/Server", QStringLiteral("http://127.0.0.1:%1").arg(m_port));
        settings.setValue("Update/Updater", updater);
    }
    CAboutDlg box;
    box.show();
    // Button 1055 starts the online check, and the progress label must show at once.
    box.findChild<QPushButton *>("1055")->click();
    QVERIFY(box.findChild<QLabel *>("1044")->isVisible());
    // A check ends either in a message box or in an exit request. The wait covers both, with 20 s
    // for the 10 MiB row.
    QTRY_VERIFY_WITH_TIMEOUT(!m_boxes->requests().isEmpty() || !m_exits.isEmpty(), 20000);
    if (updates) {
        // When an update is found, the program asks for exit status 0 and runs the updater, seen
        // by the file it creates, with no message box.
        QCOMPARE(m_exits, QList<int>{0});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(updaterFolder.path()).filePath("updated")),
                                 5000);
        QVERIFY(m_boxes->requests().isEmpty());
    } else {
        // Otherwise exactly one box with the row's text appears, with no exit and done set. The
        // label is hidden by a later timer tick.
        QCOMPARE(m_boxes->texts(), QStringList{message});
        QVERIFY(m_exits.isEmpty());
        QVERIFY(UpdateCheck::done);
        QTRY_VERIFY_WITH_TIMEOUT(!box.findChild<QLabel *>("1044")->isVisible(), 20000);
    }
}

void AboutTest::programMayEndWhileACheckWaits()
{
    // A server that takes the connection and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    UpdateCheck::start(
        {QUrl(QStringLiteral("http://127.0.0.1:%1/ZV_update/version.txt").arg(silent.serverPort())),
         QStringLiteral("updater")});
    // A pending connection proves the request reached the server, which never answers, so the
    // check is waiting for a reply.
    QTRY_VERIFY(silent.hasPendingConnections());
    const QList<UpdateCheck *> running = qApp->findChildren<UpdateCheck *>();
    // Exactly one check must be a child of the application. Deleting it mid-wait must produce
    // neither a message box nor an exit request.
    QCOMPARE(running.size(), 1);
    delete running[0]; // as when the application object goes
    QVERIFY(m_boxes->requests().isEmpty());
    QVERIFY(m_exits.isEmpty());
}

void AboutTest::linkOpensItsAddressAndIsVisited()
{
    QStringList opened;
    // This opener records each URL and reports success.
    CLinkStatic::setOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    QWidget window;
    CLinkStatic link(QStringLiteral("https://zhelvo.example.org/"), &window);
    window.show();
    QCOMPARE(link.address(), "https://zhelvo.example.org/");
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(link.palette().color(QPalette::WindowText), CLinkStatic::LinkColour);
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(opened, QStringList{"https://zhelvo.example.org/"});
    // A successful open marks the link visited and turns it VisitedColour; hovering afterwards
    // overrides that with HoverColour.
    QVERIFY(link.isVisited());
    QCOMPARE(link.palette().color(QPalette::WindowText), CLinkStatic::VisitedColour);
    enter(&link);
    QCOMPARE(link.palette().color(QPalette::WindowText), CLinkStatic::HoverColour);
}

void AboutTest::linkUnderlineFollowsItsMode()
{
    QWidget window;
    CLinkStatic link(QStringLiteral("网站"), &window);
    // The label shows text, with the address set separately, so the tooltip gives the address
    // while the width fits the text.
    link.setAddress(QStringLiteral("https://zhelvo.example.org/"));
    window.show();
    // In the default mode the underline appears only while hovered; after setUnderlineMode(Always)
    // it stays through enter and leave.
    QVERIFY(!link.font().underline());
    enter(&link);
    QVERIFY(link.font().underline());
    leave(&link);
    QVERIFY(!link.font().underline());
    link.setUnderlineMode(CLinkStatic::Always);
    QVERIFY(link.font().underline());
    enter(&link);
    leave(&link);
    QVERIFY(link.font().underline());
    QCOMPARE(link.toolTip(), "https://zhelvo.example.org/");
    QVERIFY(link.width() >= link.fontMetrics().horizontalAdvance("网站"));
}

void AboutTest::linkThatCannotOpenSaysSo()
{
    CLinkStatic::setOpener([](const QUrl &) { return false; });
    QWidget window;
    CLinkStatic link(QStringLiteral("https://zhelvo.example.org/"), &window);
    window.show();
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(2, 2));
    // A failed open shows one warning box with this exact text and leaves the link unvisited.
    QCOMPARE(m_boxes->texts(), QStringList{"Unable to open hyperlink:\n\nThere is no application "
                                           "associated\nwith the given filename extension."});
    QCOMPARE(m_boxes->requests()[0].icon, QMessageBox::Warning);
    QVERIFY(!link.isVisited());
    // errorText has fixed texts for known codes (this one ends in a space) and formats any other
    // code into a generic message with its number.
    QCOMPARE(CLinkStatic::errorText(26), "A sharing violation occurred. ");
    QCOMPARE(CLinkStatic::errorText(99), "Unknown Error (99) occurred.");
}

QTEST_MAIN(AboutTest)
#include "tst_about.moc"
