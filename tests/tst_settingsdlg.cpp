/*
 * Drives the settings window and other dialogs on screen: tab switching and visibility, the page
 * cap of CPageTabCtrl, focus and Enter handling, label fonts, window sizes against a small screen,
 * and which main-window lists reload after the settings close. init gives every test a fresh
 * ProgramFolderFixture whose session user is admin, plus a MessageBoxRecorder; cleanup drops them
 * in reverse order. Modal windows opened from the main window are handled through NextModalWindow,
 * whose callback gets the next window that opens and closes it so the click that opened it can
 * return.
 */
#include "TestSupport.h"

#include "core/receipts/Ledger.h"
#include "core/settings/PrintFonts.h"
#include "gui/desk/CAboutDlg.h"
#include "gui/desk/CReceiptBookDlg.h"
#include "gui/print/CFontSetDlg.h"
#include "gui/print/CPaperSizeDlg.h"
#include "gui/print/CPrinterSelectDlg.h"
#include "gui/print/CSealDlg.h"
#include "gui/print/CTemplatePage.h"
#include "gui/reports/CQueryDlg.h"
#include "gui/reports/CStatDlg.h"
#include "gui/settings/CItemsPage.h"
#include "gui/settings/CSettingsDlg.h"
#include "gui/users/CLoginDlg.h"
#include "gui/users/CUserDialogs.h"
#include "gui/users/CUsersPage.h"

#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>

#include <memory>

class SettingsWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void threeTabsSwitchOnClicks();
    void openingStartsAtTheTitleAndEnterOpensNothing();
    void sixteenPagesAtMost();
    void mainWindowReloadsExactlyTheChangedLists();
    void pagesUseTheFaceOfEveryOtherWindow();
    void enterPressesTheFocusedButton();
    void everyWindowFitsTheScreen();

private:
    // Rebuilt by init before each test, so no store or recorded message box carries over.
    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
};

void SettingsWindowTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    m_folder->session().userName = "admin";
}

void SettingsWindowTest::cleanup()
{
    m_boxes.reset();
    m_folder.reset();
}

void SettingsWindowTest::threeTabsSwitchOnClicks()
{
    CSettingsDlg dialog(m_folder->session(), m_folder->settings());
    dialog.show();
    CPageTabCtrl *tabs = dialog.tabs();
    QCOMPARE(tabs->objectName(), "1040");
    QCOMPARE(dialog.windowTitle(), "设置");
    // An administrator's window has the automatic backups as its last page.
    QCOMPARE(tabs->count(), 4);
    QCOMPARE((QStringList{tabs->tabText(0), tabs->tabText(1), tabs->tabText(2), tabs->tabText(3)}),
             (QStringList{"设置模板", "设置名目", "设置用户", "自动备份"}));
    m_folder->session().userRight = OrdinaryUserRight;
    // A dialog built after the right drops to ordinary has one page fewer; the shown dialog keeps
    // its four.
    QCOMPARE(CSettingsDlg(m_folder->session(), m_folder->settings()).tabs()->count(), 3);
    QVERIFY(qobject_cast<CTemplatePage *>(tabs->currentWidget()));
    // The click lands on the centre of the third tab's rectangle, through the tab bar as a mouse
    // would.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    QVERIFY(qobject_cast<CUsersPage *>(tabs->currentWidget()));
    // Pages that are not current are hidden; switching back and forth shows only the chosen one.
    QVERIFY(!tabs->widget(0)->isVisible());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    QVERIFY(qobject_cast<CItemsPage *>(tabs->currentWidget()));
    QVERIFY(tabs->widget(1)->isVisible());
    QVERIFY(!tabs->widget(2)->isVisible());
}

void SettingsWindowTest::pagesUseTheFaceOfEveryOtherWindow()
{
    installFaceSubstitutions(); // as at start: Windows face names to the fonts installed here
    CSettingsDlg dialog(m_folder->session(), m_folder->settings());
    dialog.show();
    // The family the application font resolves to here; every label on every page must resolve to
    // it.
    const QString face = QFontInfo(QApplication::font()).family();
    for (int page = 0; page < dialog.tabs()->count(); ++page) {
        for (const QLabel *label : dialog.tabs()->widget(page)->findChildren<QLabel *>())
            QCOMPARE(QFontInfo(label->font()).family(), face);
    }
}

void SettingsWindowTest::enterPressesTheFocusedButton()
{
    CSettingsDlg dialog(m_folder->session(), m_folder->settings());
    dialog.show();
    // Focus and key delivery need the window to be active first.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    CPageTabCtrl *tabs = dialog.tabs();
    tabs->setCurrentIndex(1);
    QWidget *page = tabs->currentWidget();
    page->findChild<QPlainTextEdit *>("1046")->setPlainText("新项目");
    auto *add = page->findChild<QPushButton *>("1011");
    add->setFocus();
    QCOMPARE(QApplication::focusWidget(), add);
    // Return goes to the focused button; the row appearing in NReceitems shows that this button
    // acted.
    QTest::keyClick(add, Qt::Key_Return);
    QCOMPARE(m_folder->rows("select items from NReceitems"), (QList<QStringList>{{"新项目"}}));
}

void SettingsWindowTest::everyWindowFitsTheScreen()
{
    m_folder->session().userRight = QStringLiteral("管理员");
    CReceiptBookDlg main(m_folder->session(), m_folder->settings());
    main.show();
    std::vector<std::unique_ptr<QWidget>> windows;
    windows.push_back(std::make_unique<CSettingsDlg>(m_folder->session(), m_folder->settings()));
    windows.push_back(std::make_unique<CQueryDlg>(*main.findChild<Ledger *>()));
    windows.push_back(std::make_unique<CStatDlg>());
    windows.push_back(std::make_unique<CLoginDlg>(m_folder->session()));
    windows.push_back(std::make_unique<CAboutDlg>());
    windows.push_back(std::make_unique<CPaperSizeDlg>(m_folder->settings()));
    windows.push_back(std::make_unique<CFontSetDlg>(m_folder->settings()));
    windows.push_back(std::make_unique<CSealDlg>(m_folder->settings()));
    windows.push_back(std::make_unique<CPrinterSelectDlg>(m_folder->settings()));
    windows.push_back(std::make_unique<CAddUserDlg>(QStringLiteral("admin")));
    // The screen's free area less a window's frame and title, at most that of an office
    // machine's 1366 x 768 screen with a 40-pixel panel.
    const QSize room = (main.screen()->availableGeometry().size() - QSize(16, 40))
                           .boundedTo(QSize(1366 - 16, 768 - 40 - 40));
    for (const auto &window : windows) {
        window->show();
        // Growing to the minimum size hint judges a window by what its content needs, even if it
        // is shown smaller.
        const QSize size = window->size().expandedTo(window->minimumSizeHint());
        QVERIFY2(size.width() <= room.width() && size.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 %2x%3")
                                .arg(QLatin1String(window->metaObject()->className()))
                                .arg(size.width())
                                .arg(size.height())));
    }
    const QSize mainSize = main.size();
    QVERIFY(mainSize.width() <= room.width() && mainSize.height() <= room.height());
}

void SettingsWindowTest::openingStartsAtTheTitleAndEnterOpensNothing()
{
    m_folder->session().userRight = QStringLiteral("管理员");
    CReceiptBookDlg mainWindow(m_folder->session(), m_folder->settings());
    mainWindow.show();
    QString focused;
    QStringList opened;
    bool stillOpen = false;
    {
        // Runs with the settings window once it opens; if it never becomes active it is closed at
        // once and focused stays empty, failing the check below.
        NextModalWindow settings([&](QWidget *window) {
            if (!QTest::qWaitForWindowActive(window)) {
                window->close();
                return;
            }
            QWidget *focus = QApplication::focusWidget();
            focused = focus ? focus->objectName() : QString();
            {
                // Whatever Enter opens is closed again and noted.
                NextModalWindow unexpected(
                    [&opened](QWidget *other) {
                        opened << other->windowTitle();
                        other->close();
                    },
                    window);
                QTest::keyClick(focus ? focus : window, Qt::Key_Return);
                // The short wait lets a window opened from a queued event be caught before the
                // watcher goes out of scope.
                QTest::qWait(50);
            }
            // Enter must not close the settings window either.
            stillOpen = window->isVisible();
            window->close();
        });
        // The callback above runs inside this click.
        QTest::mouseClick(mainWindow.findChild<QPushButton *>("9"), Qt::LeftButton);
    }
    QCOMPARE(focused, "1037");
    QCOMPARE(opened, QStringList());
    QVERIFY(stillOpen);
}

void SettingsWindowTest::sixteenPagesAtMost()
{
    CPageTabCtrl tabs;
    // Every page up to MaxPages is accepted; the count of 16 below pins MaxPages at 16.
    for (int page = 0; page < CPageTabCtrl::MaxPages; ++page)
        QVERIFY(tabs.AddPage(QString::number(page), new QWidget(&tabs)));
    QWidget extra;
    QVERIFY(!tabs.AddPage("17", &extra));
    // CreatePages puts the accepted pages in place and selects the first.
    tabs.CreatePages();
    QCOMPARE(tabs.count(), 16);
    QCOMPARE(tabs.currentIndex(), 0);
}

void SettingsWindowTest::mainWindowReloadsExactlyTheChangedLists()
{
    CReceiptBookDlg window(m_folder->session(), m_folder->settings());
    window.show();
    const auto entries = [&window](const char *id) {
        auto *combo = window.findChild<QComboBox *>(id);
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    };
    // Text being typed into this combo must survive a reload of its list.
    window.findChild<QComboBox *>("1037")->setEditText("正在填写");
    {
        const NextModalWindow settings([this](QWidget *dialog) {
            auto *tabs = static_cast<CSettingsDlg *>(dialog)->tabs();
            tabs->setCurrentIndex(1);
            auto *items = static_cast<CItemsPage *>(tabs->currentWidget());
            items->findChild<QComboBox *>("1045")->setCurrentIndex(ItemTables::Payers);
            items->findChild<QPlainTextEdit *>("1046")->setPlainText("新单位");
            // The page's own add announces the new entry, unlike the direct insert below.
            items->add();
            // Written behind the page's back: nothing announced, so no reload.
            m_folder->exec("insert into NReceitems values ('不该出现')");
            dialog->close();
        });
        window.findChild<QPushButton *>("9")->click();
    }
    // 1037 holds the entry added through the page, and 1002 stays empty.
    QCOMPARE(entries("1037"), QStringList{"新单位"});
    QCOMPARE(entries("1002"), QStringList());
    // The typed text is kept through the reload.
    QCOMPARE(window.findChild<QComboBox *>("1037")->currentText(), "正在填写");

    {
        // Closing the settings untouched reloads nothing, so the lists stay as they were.
        const NextModalWindow settings([](QWidget *dialog) { dialog->close(); });
        window.findChild<QPushButton *>("9")->click();
    }
    QCOMPARE(entries("1037"), QStringList{"新单位"});
    QCOMPARE(entries("1002"), QStringList());
}

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingsdlg.moc"
