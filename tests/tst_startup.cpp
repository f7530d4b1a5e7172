/*
 * Tests the program's start: how a remembered direct login and the ledger's USER_SET row choose
 * between the main and the login window, what a first start creates in an empty folder, and how a
 * store that cannot be opened or a server that does not answer is reported before the login window
 * still appears. It also checks that message-box buttons are labelled in Chinese. Tests that
 * change the working directory rely on init and cleanup to put it back. Tests that remember a
 * direct login cancel it through a scope guard, so the next test starts without one.
 */
#include "TestSupport.h"

#include "app/CReceiptBookApp.h"
#include "core/store/StoreSchema.h"
#include "core/users/DirectLogin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

class StartupTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void directLoginChoosesTheFirstWindow_data();
    void directLoginChoosesTheFirstWindow();
    void emptyFolderGetsStoreAndFontFile();
    void fontFileIsMadeEvenWhenTheStoreCannotOpen();
    void serverThatDoesNotAnswerIsReportedOnce();
    void directLoginOpensTheMainWindowForThatUser();
    void otherwiseTheLoginWindowShowsTheRememberedUser();
    void messageBoxesSpeakChinese();

private:
    // The working directory seen before each test; several tests point the app at a fixture folder
    // with QDir::setCurrent, and cleanup restores this path.
    QString m_startFolder;
};

void StartupTest::init()
{
    m_startFolder = QDir::currentPath();
}

void StartupTest::cleanup()
{
    QDir::setCurrent(m_startFolder);
}

// Each row gives the user remembered for direct login (chosenHere), the ledger's directLoginSet
// value, and whether the main window opens with what right. Only the first row opens it: 王五 is
// remembered for this very store and exists in USER with right 普通用户.
void StartupTest::directLoginChoosesTheFirstWindow_data()
{
    QTest::addColumn<QString>("chosenHere");
    QTest::addColumn<QString>("directLoginSet");
    QTest::addColumn<bool>("mainWindow");
    QTest::addColumn<QString>("right");
    QTest::newRow("chosen on this machine") << "王五"
                                            << "0" << true << "普通用户";
    // An empty chosenHere is remembered with the flag off, so the ledger's directLoginSet = '1'
    // alone must not skip the login window.
    QTest::newRow("only the ledger's row, from another machine or version") << ""
                                                                            << "1" << false << "";
    // The remembered name is absent from USER, so the login window opens and the session keeps the
    // ledger's 王五.
    QTest::newRow("a user the ledger does not hold") << "幽灵"
                                                     << "1" << false << "";
    // Remembered for a different store file, so the choice does not apply to this ledger.
    QTest::newRow("chosen for another ledger") << "other ledger"
                                               << "0" << false << "";
}

void StartupTest::directLoginChoosesTheFirstWindow()
{
    QFETCH(QString, chosenHere);
    QFETCH(QString, directLoginSet);
    QFETCH(bool, mainWindow);
    QFETCH(QString, right);
    ProgramFolderFixture folder;
    // The guard cancels the remembered login even when a QCOMPARE returns early, so later rows and
    // tests do not inherit it.
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    folder.exec("update USER_SET set userNameSet = '王五', directLoginSet = ?", {directLoginSet});
    folder.exec("insert into \"USER\" (userName, power, code) values ('王五', '普通用户', '')");
    // "other ledger" is a marker rather than a user: it remembers 王五 against other.zvd instead of
    // this folder's store.
    if (chosenHere == "other ledger")
        DirectLogin::remember(DataSource::storeFile(folder.filePath("other.zvd")), "王五", true);
    else
        DirectLogin::remember(folder.storeEntry(), chosenHere, !chosenHere.isEmpty());
    const StartupSettings startup =
        StartupSettings::LoadStartupSettings(folder.session(), folder.settings());
    QCOMPARE(startup.rememberedUser, "王五");
    // With the main window the session user is the remembered one; otherwise it is userNameSet's
    // 王五, and the right stays empty as in the data rows.
    QCOMPARE(folder.session().userName, mainWindow ? chosenHere : QStringLiteral("王五"));
    QCOMPARE(folder.session().userRight, right);
    QCOMPARE(CReceiptBookApp::firstWindow(startup) == CReceiptBookApp::FirstWindow::Main,
             mainWindow);
}

void StartupTest::emptyFolderGetsStoreAndFontFile()
{
    // No store is made by the fixture; changing the working directory lets the argument-less
    // CReceiptBookApp take this folder as its program folder.
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    QVERIFY(QDir::setCurrent(folder.path()));
    MessageBoxRecorder boxes;
    CReceiptBookApp app;
    const StartupSettings startup = app.prepare();
    QCOMPARE(app.session().programFolder, folder.path());
    QVERIFY(QFile::exists(folder.storePath()));
    // A new store holds the single settings row, id 1 with NOSet 0000001.
    QCOMPARE(folder.rows("select id, NOSet from USER_SET"), (QList<QStringList>{{"1", "0000001"}}));
    QVERIFY(QFile::exists(folder.filePath("FontSet.ini")));
    QCOMPARE(CReceiptBookApp::firstWindow(startup), CReceiptBookApp::FirstWindow::Login);
    QVERIFY(boxes.requests().isEmpty());
}

void StartupTest::fontFileIsMadeEvenWhenTheStoreCannotOpen()
{
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    {
        QFile notAStore(folder.storePath());
        QVERIFY(notAStore.open(QIODevice::WriteOnly));
        notAStore.write("garbage");
    }
    QVERIFY(QDir::setCurrent(folder.path()));
    MessageBoxRecorder boxes;
    const StartupSettings startup = CReceiptBookApp().prepare();
    QVERIFY(QFile::exists(folder.filePath("FontSet.ini")));
    // Exactly one box, and FontSet.ini was still written despite the failure.
    QCOMPARE(boxes.texts(), QStringList{CannotOpen});
    QCOMPARE(startup.rememberedUser, "");
    QCOMPARE(CReceiptBookApp::firstWindow(startup), CReceiptBookApp::FirstWindow::Login);
}

void StartupTest::serverThatDoesNotAnswerIsReportedOnce()
{
    ProgramFolderFixture folder(ProgramFolderFixture::Store::None);
    QString error;
    // A server entry that the test expects nobody to answer.
    const std::optional<DataSource::Entry> nobody = DataSource::serverFrom(
        QStringLiteral("host=127.0.0.1 port=1 dbname=receipts user=clerk"), &error);
    QVERIFY(nobody);
    DataSource::useServer(*nobody);
    MessageBoxRecorder boxes;
    // The folder is passed directly, so the working directory is not changed here.
    const StartupSettings startup = CReceiptBookApp(folder.path()).prepare();
    QVERIFY(QFile::exists(folder.filePath("FontSet.ini")));
    // Both messages arrive joined by a newline in one box, not as two boxes.
    QCOMPARE(boxes.texts(),
             QStringList{CannotOpen + QLatin1Char('\n') + Notices::ServerUnreachable});
    // The entry stays as the office set it, and no store file is made in the folder.
    QVERIFY(DataSource::lookup().isServer());
    QVERIFY(!QFile::exists(folder.storePath()));
    QCOMPARE(CReceiptBookApp::firstWindow(startup), CReceiptBookApp::FirstWindow::Login);
}

void StartupTest::directLoginOpensTheMainWindowForThatUser()
{
    ProgramFolderFixture folder;
    folder.exec("insert into \"USER\" (userName, power, code) values ('张三', '管理员', '')");
    QVERIFY(DirectLogin::remember(folder.storeEntry(), "张三", true));
    const auto forget = qScopeGuard([] { DirectLogin::cancel(); });
    QVERIFY(QDir::setCurrent(folder.path()));
    QString seen;
    // The zero-delay timer fires once InitInstance runs the modal window's event loop; closing the
    // window lets InitInstance return, so the captured seen is still alive.
    QTimer::singleShot(0, [&seen] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        seen = window->windowTitle();
        window->close();
    });
    CReceiptBookApp().InitInstance();
    // The title carries the user and, in parentheses, their right 管理员.
    QCOMPARE(seen, "ZhelvoV2.4.6 --- 用户名：张三（管理员）");
}

void StartupTest::otherwiseTheLoginWindowShowsTheRememberedUser()
{
    ProgramFolderFixture folder;
    // directLoginSet is '0' and nothing is remembered, so the login window opens; its combo box
    // named 1002 must preselect userNameSet 张三 although 阿强 also exists.
    folder.exec("update USER_SET set userNameSet = '张三', directLoginSet = '0'");
    folder.exec("insert into \"USER\" (userName, power, code) values ('张三', '', ''),"
                " ('阿强', '', '')");
    QVERIFY(QDir::setCurrent(folder.path()));
    QString title;
    QString user;
    QTimer::singleShot(0, [&] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY(window);
        title = window->windowTitle();
        user = window->findChild<QComboBox *>("1002")->currentText();
        window->close();
    });
    CReceiptBookApp().InitInstance();
    QCOMPARE(title, " 登录");
    QCOMPARE(user, "张三");
}

void StartupTest::messageBoxesSpeakChinese()
{
    ProgramFolderFixture folder;
    // The app is prepared first, as on a real start, before any box is asked for.
    CReceiptBookApp(folder.path()).prepare();
    const auto buttonsOf = [](QMessageBox::StandardButtons buttons) {
        QStringList texts;
        // Each box is read as it opens: every button's text is collected, then the box is closed
        // so ask returns.
        NextModalWindow box([&texts](QWidget *window) {
            for (QAbstractButton *button : window->findChildren<QAbstractButton *>())
                texts << button->text();
            window->close();
        });
        MessageBoxes::ask(nullptr,
                          {QStringLiteral("提示"), QString(), QMessageBox::Question, buttons});
        // Sorted so the comparison does not depend on the order of the buttons in the layout.
        texts.sort();
        return texts;
    };
    // Every answer takes one key, whichever is the default.
    QCOMPARE(buttonsOf(QMessageBox::Ok), QStringList{"确定(&O)"});
    QCOMPARE(buttonsOf(QMessageBox::Ok | QMessageBox::Cancel),
             (QStringList{"取消(&C)", "确定(&O)"}));
    QCOMPARE(buttonsOf(QMessageBox::Yes | QMessageBox::No), (QStringList{"否(&N)", "是(&Y)"}));
}

// QTEST_MAIN creates the QApplication and runs each private slot; the moc include is needed
// because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(StartupTest)
#include "tst_startup.moc"
