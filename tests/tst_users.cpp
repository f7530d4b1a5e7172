/*
 * Exercises the user administration page, its add and modify dialogs, and UserStore against a
 * temporary program folder seeded with three users: admin with an empty stored right, an ordinary
 * user and a second administrator, all with hashed passwords. init builds a fresh folder and a
 * MessageBoxRecorder before every test, so each test starts from the same rows and reads the
 * message boxes it raised from the recorder. openPage logs admin in with a given right, mark
 * clicks a row the way a user would, and users reads names and rights back in insertion order.
 * Widgets are looked up by their object names.
 */
#include "TestSupport.h"

#include "core/users/DirectLogin.h"
#include "core/users/Passwords.h"
#include "core/users/UserStore.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/users/CUserDialogs.h"
#include "gui/users/CUsersPage.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{

void setText(QWidget *window, const char *id, const QString &text)
{
    window->findChild<QLineEdit *>(QLatin1String(id))->setText(text);
}

} // namespace

class UsersTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listShowsEveryUserWithTheirRight();
    void addChecksNameAndPasswords();
    void changePasswordNeedsTheOldOne();
    void deleteAsksForThatUsersPassword();
    void deleteProtectsTheLastAndTheLoggedInUser();
    void rightToggleFollowsTheClickedRow();
    void rightToggleActsOnTheRowMarkedLast();
    void nobodyChangesTheirOwnRight();
    void directLoginCanBeSwitchedOff();
    void rightIsChangedFromTheKeyboard();
    void enterOnTheRealDeleteQuestionKeepsTheUser();
    void ordinaryUserMayOnlyChangePasswords();
    void rightsHoldInTheStoreWhateverCallsIt_data();
    void rightsHoldInTheStoreWhateverCallsIt();
    void noPasswordIsEverStoredInClearText();

private:
    // When no right is given, admin is logged in as an administrator.
    CUsersPage *openPage(const QString &right = QStringLiteral("管理员"));
    CSortListCtrl *list() const { return m_page->findChild<CSortListCtrl *>("1036"); }
    void mark(int row, Qt::KeyboardModifiers modifiers = {});
    QList<QStringList> users() const;

    // The page is built from the folder's session, so cleanup drops the page first, then the
    // recorder, then the folder.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CUsersPage> m_page;
};

void UsersTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Rows are inserted in this order, so by userId row 0 is admin, row 1 the ordinary user and
    // row 2 the second administrator. admin's right is left empty on purpose.
    m_folder->exec("insert into \"USER\" (userName, power, code) values ('admin', '', ?),"
                   " ('张三', '普通用户', ?), ('李四', '管理员', ?)",
                   {*Passwords::hash(""), *Passwords::hash("zs"), *Passwords::hash("ls")});
}

void UsersTest::cleanup()
{
    m_page.reset();
    m_boxes.reset();
    m_folder.reset();
}

CUsersPage *UsersTest::openPage(const QString &right)
{
    // The name and right go into the session before the page is built from it.
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = right;
    m_page = std::make_unique<CUsersPage>(m_folder->session());
    m_page->show();
    return m_page.get();
}

void UsersTest::mark(int row, Qt::KeyboardModifiers modifiers)
{
    // The click lands on the centre of column 1. Without modifiers it marks just that row; with
    // Ctrl it toggles the row's mark.
    const QRect cell = list()->visualRect(list()->model()->index(row, 1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, modifiers, cell.center());
}

QList<QStringList> UsersTest::users() const
{
    return m_folder->rows("select userName, power from \"USER\" order by userId");
}

void UsersTest::listShowsEveryUserWithTheirRight()
{
    openPage();
    const SortableRows *rows = list()->listModel();
    // The list numbers rows from 1 in column 0. admin's empty stored right is shown as
    // administrator, which gives "1admin管理员".
    QCOMPARE(rows->rowCount(), 3);
    QStringList texts;
    for (int row = 0; row < 3; ++row)
        texts << rows->text(row, 0) + rows->text(row, 1) + rows->text(row, 2);
    QCOMPARE(texts, (QStringList{"1admin管理员", "2张三普通用户", "3李四管理员"}));
    QCOMPARE(rows->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "权限");
}

void UsersTest::addChecksNameAndPasswords()
{
    CAddUserDlg dialog(QStringLiteral("admin"));
    dialog.add();
    QCOMPARE(m_boxes->texts().last(), "用户名不能为空!");
    setText(&dialog, "1048", "张三");
    dialog.add();
    QCOMPARE(m_boxes->texts().last(), "此用户名已存在,请选择其它用户名!");
    // Even the empty password is stored as a hash, so noPasswordIsEverStoredInClearText holds from
    // the start.
    setText(&dialog, "1048", "Admin"); // differs only in letter case: another user
    // The passwords contain a single quote; the later matches check shows "a'b" reaches the store
    // intact.
    setText(&dialog, "1050", "a'b");
    setText(&dialog, "1051", "a'c");
    dialog.add();
    QCOMPARE(m_boxes->texts().last(), "两次输入的密码不同!");
    QCOMPARE(m_boxes->requests().last().caption, "注意");
    // Mismatched passwords raise a box with the caption checked above, and the dialog stays open.
    QVERIFY(dialog.result() != QDialog::Accepted);
    setText(&dialog, "1051", "a'b");
    // Index 1 of the right box stores the ordinary right, as the check on added[0][0] shows.
    dialog.findChild<QComboBox *>("1002")->setCurrentIndex(1);
    dialog.add();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The lookup uses the exact name, and there must be exactly one such row.
    const auto added = m_folder->rows("select power, code from \"USER\" where userName = 'Admin'");
    QCOMPARE(added.size(), 1);
    QCOMPARE(added[0][0], "普通用户");
    QVERIFY(Passwords::isHash(added[0][1]));
    QVERIFY(Passwords::matches(added[0][1], "a'b"));
}

void UsersTest::changePasswordNeedsTheOldOne()
{
    CModifyUserDlg dialog(QStringLiteral("admin"), "张三");
    QCOMPARE(dialog.findChild<QLineEdit *>("1048")->text(), "张三");
    QVERIFY(dialog.findChild<QLineEdit *>("1048")->isReadOnly());
    setText(&dialog, "1049", "wrong");
    dialog.change();
    QCOMPARE(m_boxes->texts().last(), "旧密码错误!");
    QCOMPARE(m_boxes->requests().last().caption, "密码错误");
    setText(&dialog, "1049", "zs");
    setText(&dialog, "1050", "new");
    setText(&dialog, "1051", "neu");
    // The confirmation is compared only after the old password has been accepted.
    dialog.change();
    QCOMPARE(m_boxes->texts().last(), "两次输入的新密码不同!");
    setText(&dialog, "1051", "new");
    dialog.change();
    QCOMPARE(m_boxes->texts().last(), "用户信息修改成功!");
    QCOMPARE(m_boxes->requests().last().caption, "修改成功");
    const QString stored =
        m_folder->rows("select code from \"USER\" where userName = '张三'")[0][0];
    // Both checks are needed: the new password matches the stored value and the old one no longer
    // does.
    QVERIFY(Passwords::matches(stored, "new"));
    QVERIFY(!Passwords::matches(stored, "zs"));
}

void UsersTest::deleteAsksForThatUsersPassword()
{
    openPage();
    mark(1);
    // Yes is queued for the confirmation question. A modal password window follows, which the
    // callback below handles.
    m_boxes->answerNext(QMessageBox::Yes);
    {
        // The braces bound the NextModalWindow, so it is gone before the results are checked.
        const NextModalWindow confirmation([this](QWidget *window) {
            QCOMPARE(window->windowTitle(), "删除用户：张三");
            setText(window, "1048", ""); // admin's password is no use here
            window->findChild<QPushButton *>("1")->click();
            QCOMPARE(m_boxes->texts().last(), "密码错误!");
            // A wrong password keeps the window open so the user can try again.
            QVERIFY(window->isVisible());
            setText(window, "1048", "zs");
            window->findChild<QPushButton *>("1")->click();
        });
        m_page->deleteUser();
    }
    // The first recorded request is the confirmation question.
    QCOMPARE(m_boxes->requests()[0].text, "真的要删除用户“ 张三 ”吗？");
    QCOMPARE(users(), (QList<QStringList>{{"admin", ""}, {"李四", "管理员"}}));
    QCOMPARE(list()->listModel()->rowCount(), 2);

    // After the deletion, row 1 is the second administrator. Answering No leaves both remaining
    // users.
    mark(1);
    m_boxes->answerNext(QMessageBox::No);
    m_page->deleteUser();
    QCOMPARE(users().size(), 2);
}

void UsersTest::deleteProtectsTheLastAndTheLoggedInUser()
{
    openPage();
    // Nothing is marked yet.
    m_page->deleteUser();
    QCOMPARE(m_boxes->texts().last(), "请选择您要删除的行!");
    mark(0);
    m_page->deleteUser();
    QCOMPARE(m_boxes->texts().last(), "当前用户“ admin ”正在使用无法删除!");
    // Only one user is left, and the page is rebuilt so its list shows just that row. The session
    // still names admin, so the one-user rule is what fires, not the logged-in rule.
    m_folder->exec("delete from \"USER\" where userName <> '李四'");
    m_page = std::make_unique<CUsersPage>(m_folder->session());
    mark(0);
    m_page->deleteUser();
    QCOMPARE(m_boxes->texts().last(), "当前只有一个用户不能再删除了!");
    QCOMPARE(users().size(), 1);
}

void UsersTest::rightToggleFollowsTheClickedRow()
{
    openPage();
    auto *toggle = m_page->findChild<QPushButton *>("1053");
    QCOMPARE(toggle->text(), "设为管理员(&R)");
    mark(2);
    // The button text follows the marked row: an ordinary row offers to grant the right, an
    // administrator row offers to cancel it.
    QCOMPARE(toggle->text(), "取消管理员(&R)");
    toggle->click();
    QCOMPARE(users()[2], (QStringList{"李四", "普通用户"}));
    QCOMPARE(list()->listModel()->text(2, 2), "普通用户");
    QCOMPARE(toggle->text(), "取消管理员(&R)");
    mark(1);
    QCOMPARE(toggle->text(), "设为管理员(&R)");
    toggle->click();
    QCOMPARE(users()[1], (QStringList{"张三", "管理员"}));
}

void UsersTest::rightIsChangedFromTheKeyboard()
{
    openPage();
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    list()->setFocus();
    // The arrows pick 张三, the access key makes him an administrator.
    QTest::keyClick(list(), Qt::Key_Home);
    QTest::keyClick(list(), Qt::Key_Down);
    // An access key presses its button after the press is shown.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(users()[1], (QStringList{"张三", "管理员"}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    // value(0) gives an empty string until a box is recorded, so QTRY can keep polling.
    QTRY_COMPARE(m_boxes->texts().value(0), "设置成功！");
}

void UsersTest::enterOnTheRealDeleteQuestionKeepsTheUser()
{
    openPage();
    mark(1);
    // Enter on the real deletion question must not delete: all three users remain afterwards.
    QCOMPARE(enterOnTheRealBox([this] { m_page->findChild<QPushButton *>("7")->click(); }),
             "真的要删除用户“ 张三 ”吗？");
    QCOMPARE(users().size(), 3);
}

void UsersTest::rightToggleActsOnTheRowMarkedLast()
{
    openPage();
    auto *toggle = m_page->findChild<QPushButton *>("1053");
    mark(1);
    // Row 1 is ordinary and row 2 an administrator. The button follows row 2, the last one marked,
    // and the click leaves both rows ordinary.
    mark(2, Qt::ControlModifier);
    QCOMPARE(toggle->text(), "取消管理员(&R)");
    toggle->click();
    QCOMPARE(users()[1], (QStringList{"张三", "普通用户"}));
    QCOMPARE(users()[2], (QStringList{"李四", "普通用户"}));

    // Ctrl+click on the marked row takes the mark away: nothing is changed.
    mark(1);
    mark(2, Qt::ControlModifier);
    mark(2, Qt::ControlModifier);
    toggle->click();
    // Once the last-marked row loses its mark, the toggle asks for a row and changes nothing.
    QCOMPARE(m_boxes->texts().last(), "请选择您要修改的行!");
    QCOMPARE(users()[1], (QStringList{"张三", "普通用户"}));
    QCOMPARE(users()[2], (QStringList{"李四", "普通用户"}));
}

void UsersTest::nobodyChangesTheirOwnRight()
{
    openPage();
    m_page->findChild<QPushButton *>("1053")->click();
    QCOMPARE(m_boxes->texts().last(), "请选择您要修改的行!");
    mark(0);
    m_page->findChild<QPushButton *>("1053")->click();
    // admin marking their own row gets a warning instead of a change.
    QCOMPARE(m_boxes->texts().last(), "不可取消用户自己的管理员权限！");
    QCOMPARE(m_boxes->requests().last().caption, "警告");
    // admin's right stays empty.
    QCOMPARE(users()[0], (QStringList{"admin", ""}));
}

void UsersTest::directLoginCanBeSwitchedOff()
{
    // Direct login is switched on both in USER_SET and in the store entry. The button must clear
    // both.
    m_folder->exec("update USER_SET set directLoginSet = '1'");
    QVERIFY(DirectLogin::remember(m_folder->storeEntry(), "张三", true));
    openPage(QStringLiteral("普通用户"));
    m_page->findChild<QPushButton *>("1043")->click();
    QCOMPARE(m_boxes->texts().last(), "设置成功！");
    QCOMPARE(DirectLogin::userFor(m_folder->storeEntry()), "");
    QCOMPARE(m_folder->rows("select directLoginSet from USER_SET")[0][0], "0");
}

void UsersTest::ordinaryUserMayOnlyChangePasswords()
{
    openPage(QStringLiteral("普通用户"));
    // The session's name is switched after the page is built; the password checks later in this
    // test expect this name.
    m_folder->session().userName = QStringLiteral("张三");
    for (const char *id : {"1053", "1011", "7"})
        QVERIFY2(!m_page->findChild<QPushButton *>(id)->isEnabled(), id);
    QVERIFY(m_page->findChild<QPushButton *>("1012")->isEnabled());
    mark(2);
    m_boxes->answerNext(QMessageBox::Yes);
    // The slots are called directly, going around the disabled buttons. None of them may raise a
    // box or change a row.
    m_page->deleteUser();
    m_page->toggleRight();
    m_page->addUser();
    QVERIFY(m_boxes->requests().isEmpty());
    QCOMPARE(users().size(), 3);
    QCOMPARE(users()[2], (QStringList{"李四", "管理员"}));

    // Another user's password is not theirs to change; their own is.
    m_page->findChild<QPushButton *>("1012")->click();
    // Row 2 is still marked and belongs to someone else, so exactly one refusal is raised.
    QCOMPARE(m_boxes->texts(), QStringList{"普通用户只能修改自己的密码!"});
    mark(1);
    QString opened;
    {
        // The callback records the modify dialog's title and the name shown in it, then closes the
        // dialog.
        const NextModalWindow modify([&opened](QWidget *window) {
            opened = window->windowTitle() + window->findChild<QLineEdit *>("1048")->text();
            window->close();
        });
        m_page->findChild<QPushButton *>("1012")->click();
    }
    QCOMPARE(opened, "修改用户信息张三");
}

void UsersTest::rightsHoldInTheStoreWhateverCallsIt_data()
{
    QTest::addColumn<QString>("byUser");
    using Change = std::function<bool(const QString &)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("allowed");
    const auto addAdministrator = [](const QString &by) {
        return UserStore::addUser(by, "王五", "管理员", "ww");
    };
    const auto raiseOwnRight = [](const QString &by) {
        return UserStore::setRight(by, by, "管理员");
    };
    const auto deleteAdministrator = [](const QString &by) {
        return UserStore::deleteUser(by, "李四");
    };
    const auto changeOthersPassword = [](const QString &by) {
        return UserStore::changePassword(by, "李四", "taken");
    };
    const auto changeOwnPassword = [](const QString &by) {
        return UserStore::changePassword(by, by, "mine");
    };
    QTest::newRow("ordinary user adds an administrator")
        << "张三" << Change(addAdministrator) << false;
    QTest::newRow("ordinary user raises their right") << "张三" << Change(raiseOwnRight) << false;
    QTest::newRow("ordinary user deletes an administrator")
        << "张三" << Change(deleteAdministrator) << false;
    QTest::newRow("ordinary user changes another's password")
        << "张三" << Change(changeOthersPassword) << false;
    QTest::newRow("ordinary user changes their own password")
        << "张三" << Change(changeOwnPassword) << true;
    // A name absent from the store is refused, even when it changes its own password.
    QTest::newRow("a user the ledger does not hold adds one")
        << "幽灵" << Change(addAdministrator) << false;
    QTest::newRow("a user the ledger does not hold changes their password")
        << "幽灵" << Change(changeOwnPassword) << false;
    QTest::newRow("administrator adds one") << "李四" << Change(addAdministrator) << true;
    // An empty stored right still counts as administrator for admin.
    QTest::newRow("default administrator with no right stored")
        << "admin" << Change(addAdministrator) << true;
}

void UsersTest::rightsHoldInTheStoreWhateverCallsIt()
{
    QFETCH(QString, byUser);
    QFETCH(std::function<bool(const QString &)>, change);
    QFETCH(bool, allowed);
    // The whole table is snapshotted. An allowed change must alter it and raise no box; a refused
    // one must leave it as it was and raise exactly one box.
    const QList<QStringList> before = m_folder->rows("select * from \"USER\" order by userId");
    QCOMPARE(change(byUser), allowed);
    const QList<QStringList> after = m_folder->rows("select * from \"USER\" order by userId");
    QCOMPARE(after != before, allowed);
    QCOMPARE(m_boxes->requests().size(), allowed ? 0 : 1);
}

void UsersTest::noPasswordIsEverStoredInClearText()
{
    // One plain-text password is planted. Changing it with the plain old password must replace it
    // with a hash.
    m_folder->exec("update \"USER\" set code = 'plain' where userName = '李四'");
    openPage();
    CAddUserDlg add(QStringLiteral("admin"));
    setText(&add, "1048", "新人");
    // Empty passwords on a new user must still be stored hashed.
    setText(&add, "1050", "");
    setText(&add, "1051", "");
    add.add();
    CModifyUserDlg modify(QStringLiteral("admin"), "李四");
    setText(&modify, "1049", "plain");
    setText(&modify, "1050", "后来");
    setText(&modify, "1051", "后来");
    modify.change();
    for (const QStringList &row : m_folder->rows("select userName, code from \"USER\""))
        QVERIFY2(Passwords::isHash(row[1]), qPrintable(row[0]));
}

QTEST_MAIN(UsersTest)
#include "tst_users.moc"
