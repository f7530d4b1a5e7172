/*
 * Exercises the login window and the program start against a fresh program folder for each test.
 * init builds a ProgramFolderFixture and a MessageBoxRecorder, and cleanup forgets any remembered
 * direct login before dropping both. Each test seeds the USER and USER_SET tables through the
 * fixture, drives CLoginDlg through its named child widgets, and then reads back window titles,
 * stored rows and the recorded message boxes. Modal windows are caught by NextModalWindow
 * callbacks that are set up before the call that opens them; logIn and start wrap this pattern.
 * start also points user-scope QSettings at a per-machine folder, so the direct-login choices of
 * different machines can be told apart.
 */
#include "TestSupport.h"

#include "app/CReceiptBookApp.h"
#include "core/store/DataSource.h"
#include "core/users/DirectLogin.h"
#include "core/users/Passwords.h"
#include "core/users/UserStore.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/users/CLoginDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

// Qt Test runs these private slots in declaration order, calling init before and cleanup after
// each test function; a slot ending in _data supplies the rows for the test of the same name,
// which then runs once per row.
class LoginTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartCreatesTheDefaultAdministrator();
    void refusals();
    void directLoginChoiceIsStored_data();
    void directLoginChoiceIsStored();
    void plainTextPasswordIsReplacedByItsHash();
    void passwordThatCannotBeReadLetsNobodyIn_data();
    void passwordThatCannotBeReadLetsNobodyIn();
    void rememberedUserIsSelectedByPrefix();
    void awkwardNamesAndPasswordsWork();
    void unreachableStoreLeavesTheListEmpty();
    void ordinaryUserIsRestrictedHoweverTheyLogIn_data();
    void ordinaryUserIsRestrictedHoweverTheyLogIn();
    void directLoginIsOneMachinesAndOnlyForAUserTheLedgerHolds();

private:
    // Logs in through the window; returns the main window's title, or nothing when no main
    // window opened.
    QString logIn(CLoginDlg &login, const QString &password, bool directLogin = false);

    // A start of the program on the machine whose configuration is in the folder: "登录" when
    // it opens the login window, where `logIn` may log in; otherwise the main window's title.
    QString start(const QString &machine, const std::function<void(QWidget *login)> &logIn = {});

    // Rebuilt by init for every test function, so no test sees another test's users, receipts or
    // settings.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    // Keeps each message box the code under test requests, with its text, caption and icon, for
    // the tests to compare.
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void LoginTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
}

void LoginTest::cleanup()
{
    // Runs before the fixtures are reset, so a direct login remembered by one test does not let
    // the next test's start skip the login window.
    DirectLogin::cancel();
    m_boxes.reset();
    m_folder.reset();
}

QString LoginTest::logIn(CLoginDlg &login, const QString &password, bool directLogin)
{
    // Sets the password and the direct-login box on every call, so values left by an earlier
    // attempt in the same window never carry over.
    login.findChild<QLineEdit *>("1007")->setText(password);
    login.findChild<QCheckBox *>("1039")->setChecked(directLogin);
    QString mainTitle;
    // Set up before the click: if the login is accepted and the main window opens modally, the
    // callback records its title and closes it, which lets the run below return.
    const NextModalWindow mainWindow(
        [&mainTitle](QWidget *window) {
            mainTitle = window->windowTitle();
            window->close();
        },
        &login);
    // Reset first, so an Accepted result left by an earlier successful call in the same window
    // cannot make a refused attempt look accepted.
    login.setResult(QDialog::Rejected);
    // The button named "1" submits; a refusal leaves the window open with its result still
    // Rejected.
    login.findChild<QPushButton *>("1")->click();
    // As the application does when the login window accepts.
    if (login.result() == QDialog::Accepted)
        CReceiptBookDlg(m_folder->session(), m_folder->settings()).run();
    // Empty after a refusal, because the main-window callback never ran.
    return mainTitle;
}

QString LoginTest::start(const QString &machine, const std::function<void(QWidget *login)> &logIn)
{
    // Each machine folder gets its own user-scope INI settings, so what one start stores under one
    // folder is not seen by a start under another.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, machine);
    // When the tests run on the server engine, the data source is pointed at the fixture's store
    // entry before the start.
    if (onServerEngine())
        DataSource::useServer(m_folder->storeEntry());
    QString first;
    std::unique_ptr<NextModalWindow> mainWindow;
    // Keeps only the first title seen, so a start that showed the login window still reports "登录"
    // after the main window opens.
    const auto closeMain = [&first](QWidget *window) {
        if (first.isEmpty())
            first = window->windowTitle();
        window->close();
    };
    // Catches the first modal window of the start: a main window is recorded and closed at once,
    // while the login window is marked and then either closed or handed to logIn.
    const NextModalWindow firstWindow([&](QWidget *window) {
        if (!qobject_cast<CLoginDlg *>(window)) {
            closeMain(window);
            return;
        }
        first = "登录";
        if (!logIn) {
            window->close();
            return;
        }
        // The main window opens from the login window's handling, so its catcher is tied to the
        // login window and set up before logIn submits.
        mainWindow = std::make_unique<NextModalWindow>(closeMain, window);
        logIn(window);
    });
    // Performs the whole start from the fixture's folder; the callbacks above run while it waits
    // on its modal windows.
    CReceiptBookApp(m_folder->path()).InitInstance();
    return first;
}

void LoginTest::firstStartCreatesTheDefaultAdministrator()
{
    // This start takes no folder argument, so the test moves into the fixture's folder and moves
    // back afterwards.
    const QString startFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_folder->path()));
    QString title;
    QString selected;
    QString mainTitle;
    bool passwordFocused = false;
    std::unique_ptr<NextModalWindow> mainWindow;
    const NextModalWindow loginWindow([&](QWidget *window) {
        // Waits for activation first, because focus only means something in the active window;
        // passwordFocused stays false if the wait fails.
        const bool active = QTest::qWaitForWindowActive(window);
        title = window->windowTitle();
        selected = window->findChild<QComboBox *>("1002")->currentText();
        passwordFocused = active && window->findChild<QLineEdit *>("1007")->hasFocus();
        mainWindow = std::make_unique<NextModalWindow>(
            [&mainTitle](QWidget *main) {
                mainTitle = main->windowTitle();
                main->close();
            },
            window);
        // Return in the empty password box submits the blank password that the default
        // administrator is created with.
        QTest::keyClick(window->findChild<QLineEdit *>("1007"), Qt::Key_Return);
    });
    CReceiptBookApp().InitInstance();
    QDir::setCurrent(startFolder);
    QCOMPARE(title, " 登录");
    QCOMPARE(selected, "admin");
    QVERIFY(passwordFocused);
    // The main title names the logged-in user and their right, here administrator even though the
    // stored power column is empty.
    QCOMPARE(mainTitle, "ZhelvoV2.4.6 --- 用户名：admin（管理员）");
    // After the first start there is exactly one user, admin, whose code holds an Argon2id hash of
    // the empty password rather than plain text.
    const auto users = m_folder->rows("select userName, power, code from \"USER\"");
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0][0], "admin");
    QCOMPARE(users[0][1], "");
    QVERIFY(users[0][2].startsWith("$argon2id$"));
    QVERIFY(Passwords::matches(users[0][2], ""));
    QCOMPARE(
        m_folder->rows("select userNameSet, directLoginSet, titleSet, TremarkSet from USER_SET")[0],
        (QStringList{"admin", "0", "收款收据", ""}));

    // The next start: a wrong password is refused and only the password field is emptied.
    CLoginDlg again(m_folder->session());
    // A second login window on the same folder, with the remembered name preset.
    again.setUserName("admin");
    again.show();
    QCOMPARE(logIn(again, "wrong"), QString());
    // The last request is taken because the recorder still holds the boxes from the first start.
    const MessageBoxes::Request &refusal = m_boxes->requests().last();
    QCOMPARE(refusal.text, "请输入正确的密码!");
    QCOMPARE(refusal.caption, "密码错误");
    QCOMPARE(refusal.icon, QMessageBox::Warning);
    // Only the password is cleared; the chosen user stays and the window stays open for another
    // try.
    QCOMPARE(again.findChild<QLineEdit *>("1007")->text(), "");
    QCOMPARE(again.findChild<QComboBox *>("1002")->currentText(), "admin");
    QVERIFY(again.isVisible());
}

void LoginTest::refusals()
{
    // One ordinary user with a hashed password, so the list holds just this name at index 0.
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('张三', '普通用户', ?)",
                   {*Passwords::hash("pw")});
    CLoginDlg login(m_folder->session());
    login.show();
    // Index -1 leaves no user selected, and this is refused before any password check.
    login.findChild<QComboBox *>("1002")->setCurrentIndex(-1);
    QCOMPARE(logIn(login, "pw"), QString());
    QCOMPARE(m_boxes->requests().last().text, "用户名不能为空!");
    QCOMPARE(m_boxes->requests().last().caption, "错误");

    login.findChild<QComboBox *>("1002")->setCurrentIndex(0);
    // The row is deleted while the window still shows the name, so the check at submit time finds
    // no user and names the missing one in its message.
    m_folder->exec("delete from \"USER\"");
    QCOMPARE(logIn(login, "pw"), QString());
    QCOMPARE(m_boxes->requests().last().text, "张三  此用户名不存在!可能已被删除");
    QCOMPARE(m_boxes->requests().last().caption, "用户名错误");
}

void LoginTest::directLoginChoiceIsStored_data()
{
    // checked is the state of the direct-login box at submit; stored is what DirectLogin::userFor
    // must then return for the store: the user's name, or empty when unchecked.
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("stored");
    QTest::newRow("checked") << true << "b";
    QTest::newRow("not checked") << false << "";
}

void LoginTest::directLoginChoiceIsStored()
{
    QFETCH(bool, checked);
    QFETCH(QString, stored);
    // The ledger-wide flag is set to 1 first, to show that a login writes it back as 0 whatever
    // the box says.
    m_folder->exec("update USER_SET set directLoginSet = '1'");
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('a', '普通用户', ?),"
                   " ('b', '管理员', ?)",
                   {*Passwords::hash("x"), *Passwords::hash("y")});
    CLoginDlg login(m_folder->session());
    login.setUserName("b");
    login.show();
    QCOMPARE(logIn(login, "y", checked), "ZhelvoV2.4.6 --- 用户名：b（管理员）");
    // The name is the ledger's to show; direct login is this machine's choice.
    QCOMPARE(m_folder->rows("select userNameSet, directLoginSet from USER_SET")[0],
             (QStringList{"b", "0"}));
    // The direct-login choice is kept per machine, keyed by the store entry, and not in the
    // ledger.
    QCOMPARE(DirectLogin::userFor(m_folder->storeEntry()), stored);
    // The session takes its right from the user's power column.
    QCOMPARE(m_folder->session().userRight, "管理员");
}

void LoginTest::plainTextPasswordIsReplacedByItsHash()
{
    // A code stored as plain text rather than as a hash.
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('老王', '', 'secret')");
    CLoginDlg login(m_folder->session());
    login.show();
    // The comparison is case-sensitive: the wrong case is refused and the stored plain text is
    // left as it was.
    QCOMPARE(logIn(login, "Secret"), QString());
    QCOMPARE(m_folder->rows("select code from \"USER\"")[0][0], "secret");
    // A correct plain-text login succeeds and rewrites the row with a hash of the same password.
    QVERIFY(!logIn(login, "secret").isEmpty());
    const QString stored = m_folder->rows("select code from \"USER\"")[0][0];
    QVERIFY(stored.startsWith("$argon2id$"));
    QVERIFY(Passwords::matches(stored, "secret"));
    QVERIFY(!Passwords::matches(stored, "Secret"));
}

void LoginTest::passwordThatCannotBeReadLetsNobodyIn_data()
{
    QTest::addColumn<QString>("stored");
    // Each row damages a real hash in a different way: cut short, salt overwritten, prefix alone,
    // or a parameter string followed by one field and no hash.
    const QString whole = *Passwords::hash("pw");
    QTest::newRow("truncated") << whole.left(whole.size() - 10);
    // Overwrites the four characters after the first $ found from index 30 onward with !, a
    // character no base64 field contains.
    QTest::newRow("damaged salt") << QString(whole).replace(whole.indexOf("$", 30) + 1, 4, "!!!!");
    QTest::newRow("only the prefix") << "$argon2id$";
    QTest::newRow("another tool's scheme") << "$argon2id$v=19$m=65536,t=2,p=1$c29tZXNhbHQ";
}

void LoginTest::passwordThatCannotBeReadLetsNobodyIn()
{
    QFETCH(QString, stored);
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('张三', '管理员', ?)",
                   {stored});
    // Tries an empty password, the password the hash was made from, and the stored text itself, so
    // neither lenient parsing nor a plain-text comparison lets anyone in.
    for (const QString &typed : {QString(), QStringLiteral("pw"), stored}) {
        // A new window for each attempt, so one refusal cannot affect the next.
        CLoginDlg login(m_folder->session());
        login.show();
        login.findChild<QComboBox *>("1002")->setCurrentIndex(0);
        QCOMPARE(logIn(login, typed), QString());
        QVERIFY(login.result() != QDialog::Accepted);
    }
    // Refusals never rewrite the stored code, unlike the plain-text case above.
    QCOMPARE(m_folder->rows("select code from \"USER\"")[0][0], stored);
}

void LoginTest::rememberedUserIsSelectedByPrefix()
{
    // Three users with empty codes; only Abc and abd start with "ab" when case is ignored.
    m_folder->exec("insert into \"USER\" (userName, code) values ('b', ''), ('abd', ''),"
                   " ('Abc', '')");
    CLoginDlg login(m_folder->session());
    // The remembered name is not a user, so the window has to choose by prefix.
    login.setUserName("ab");
    login.show();
    auto *users = login.findChild<QComboBox *>("1002");
    // Abc comes first in the list and is the one selected: the prefix match ignores case and takes
    // the earliest match ahead of abd.
    QCOMPARE(users->itemText(0), "Abc");
    QCOMPARE(users->currentText(), "Abc");

    CLoginDlg unknown(m_folder->session());
    unknown.setUserName("zz");
    unknown.show();
    // No name starts with zz, so nothing is selected instead of falling back to the first user.
    QCOMPARE(unknown.findChild<QComboBox *>("1002")->currentIndex(), -1);
}

void LoginTest::awkwardNamesAndPasswordsWork()
{
    // Quotes, a percent sign, a backslash and CJK characters check that names and passwords pass
    // through login and storage intact.
    const QString name = QStringLiteral("O'Brien \"会计\" 100%");
    const QString password = QStringLiteral("p'w\"%\\密");
    m_folder->exec("insert into \"USER\" (userName, power, code) values (?, '', ?)",
                   {name, *Passwords::hash(password)});
    CLoginDlg login(m_folder->session());
    login.show();
    QCOMPARE(login.findChild<QComboBox *>("1002")->currentText(), name);
    QVERIFY(!logIn(login, password).isEmpty());
    // The name written back to USER_SET matches the USER row exactly.
    QCOMPARE(m_folder->rows("select userNameSet from USER_SET")[0][0].toUtf8(), name.toUtf8());
}

void LoginTest::unreachableStoreLeavesTheListEmpty()
{
    m_folder->makeStoreUnreadable();
    CLoginDlg login(m_folder->session());
    login.show();
    QCOMPARE(login.findChild<QComboBox *>("1002")->count(), 0);
    // Exactly one box is raised, the cannot-open message, and the window still shows with an empty
    // user list.
    QCOMPARE(m_boxes->texts(), QStringList{cannotOpenUnreadable()});
}

void LoginTest::ordinaryUserIsRestrictedHoweverTheyLogIn_data()
{
    // direct says whether the ordinary user is remembered for direct login before the start, so
    // that the main window opens without the login window.
    QTest::addColumn<bool>("direct");
    QTest::newRow("through the login window") << false;
    QTest::newRow("by direct login") << true;
}

void LoginTest::ordinaryUserIsRestrictedHoweverTheyLogIn()
{
    QFETCH(bool, direct);
    // An administrator with a hashed empty password, and the ordinary user who logs in.
    m_folder->exec("insert into \"USER\" (userName, power, code)"
                   " values ('admin', '管理员', ?), ('张三', '普通用户', ?)",
                   {*Passwords::hash(""), *Passwords::hash("pw")});
    // One receipt, so the record list has a row for the menu to act on, and the count at the end
    // shows that nothing was deleted.
    m_folder->exec("insert into NewReceipt (NO, Ndate, name, money, standby1)"
                   " values ('0000001', '2016-05-20 08:00:00', '李四', 5, '')");
    if (direct)
        QVERIFY(DirectLogin::remember(m_folder->storeEntry(), "张三", true));
    // Start from the opposite of the expected results, so the checks below fail if inspect never
    // runs.
    bool numberReadOnly = false;
    bool recordMenu = true;
    QStringList dataEntries;
    const auto inspect = [&](QWidget *main) {
        numberReadOnly = main->findChild<QLineEdit *>("1027")->isReadOnly();
        // recordMenu holds what the helper returns for choosing 'd' from row 0's record menu; this
        // user expects false.
        recordMenu = chooseFromRecordMenu(main->findChild<CSortListCtrl *>("1000"), 0, 'd');
        // Queued before the click: the button's popup menu runs its own event loop, and this
        // single-shot timer fires inside that loop to read and close the active popup.
        QTimer::singleShot(0, [&dataEntries] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    dataEntries << action->objectName() + (action->isEnabled() ? " on" : " off");
            }
            menu->close();
        });
        QTest::mouseClick(main->findChild<QPushButton *>("13"), Qt::LeftButton);
        main->close();
    };
    std::unique_ptr<NextModalWindow> mainWindow;
    std::unique_ptr<NextModalWindow> loginWindow;
    // With direct login only the main window appears; otherwise the login window is filled in, and
    // its handler sets up the main-window catcher before pressing Return.
    if (direct) {
        mainWindow = std::make_unique<NextModalWindow>(inspect);
    } else {
        loginWindow = std::make_unique<NextModalWindow>([&](QWidget *window) {
            auto *users = window->findChild<QComboBox *>("1002");
            users->setCurrentIndex(users->findText("张三"));
            auto *password = window->findChild<QLineEdit *>("1007");
            password->setText("pw");
            mainWindow = std::make_unique<NextModalWindow>(inspect, window);
            QTest::keyClick(password, Qt::Key_Return);
        });
    }
    CReceiptBookApp(m_folder->path()).InitInstance();
    QVERIFY(numberReadOnly);
    QVERIFY(!recordMenu);
    // The exact on/off pattern of the data menu for the ordinary user, the same for both ways of
    // logging in.
    QCOMPARE(dataEntries, (QStringList{"32772 off", "32773 on", "32785 off", "autoRestore off",
                                       "operationLog off", "numberAudit off"}));
    // The receipt survives, and no message box appeared along either path.
    QCOMPARE(m_folder->rows("select count(*) from NewReceipt"), (QList<QStringList>{{"1"}}));
    QVERIFY(m_boxes->requests().isEmpty());
}

void LoginTest::directLoginIsOneMachinesAndOnlyForAUserTheLedgerHolds()
{
    m_folder->exec("insert into \"USER\" (userName, power, code)"
                   " values ('admin', '管理员', ?), ('张三', '普通用户', ?)",
                   {*Passwords::hash("a"), *Passwords::hash("z")});
    // The runner's own configuration location, restored on exit because start() repoints
    // user-scope settings at each machine folder.
    const QString ownConfiguration =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const auto restoreConfiguration = qScopeGuard([&ownConfiguration] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, ownConfiguration);
    });
    // Two folders inside one temporary directory act as two machines sharing the same ledger.
    const QTemporaryDir office;
    const QString adminsMachine = office.filePath("admin");
    const QString clerksMachine = office.filePath("clerk");
    // Builds a login action that selects the user, ticks direct login, types the password and
    // presses Return.
    const auto logInDirectly = [](const QString &user, const QString &password) {
        return [user, password](QWidget *login) {
            auto *users = login->findChild<QComboBox *>("1002");
            users->setCurrentIndex(users->findText(user));
            login->findChild<QCheckBox *>("1039")->setChecked(true);
            auto *typed = login->findChild<QLineEdit *>("1007");
            typed->setText(password);
            QTest::keyClick(typed, Qt::Key_Return);
        };
    };
    const QString adminTitle = "ZhelvoV2.4.6 --- 用户名：admin（管理员）";
    const QString clerkTitle = "ZhelvoV2.4.6 --- 用户名：张三（普通用户）";
    // The first start on the administrator's machine shows the login window and stores direct
    // login there.
    QCOMPARE(start(adminsMachine, logInDirectly("admin", "a")), "登录");
    // The administrator's choice opens their machine only.
    QCOMPARE(start(clerksMachine), "登录");
    // The next start on the same machine skips the login window and opens straight as admin.
    QCOMPARE(start(adminsMachine), adminTitle);
    // The clerk's own choice then works on the clerk's machine and leaves the administrator's
    // machine as it was.
    QCOMPARE(start(clerksMachine, logInDirectly("张三", "z")), "登录");
    QCOMPARE(start(clerksMachine), clerkTitle);
    QCOMPARE(start(adminsMachine), adminTitle);
    // A deleted user enters no more, and never as an administrator.
    QVERIFY(UserStore::deleteUser("admin", "张三"));
    QCOMPARE(start(clerksMachine), "登录");
    // Falling back to the login window is silent: no start raised a message box.
    QVERIFY(m_boxes->texts().isEmpty());
}

// Generates main(), which creates the application object and runs every test slot of LoginTest.
QTEST_MAIN(LoginTest)
#include "tst_login.moc"
