/*
 * Test fixtures and helpers for the program's widget tests. ProgramFolderFixture gives each test a
 * temporary program folder whose store is either a local SQLite file or a fresh database on a test
 * server, as environment variables choose. It reads and writes that store on a connection of its
 * own. The other helpers act as a user would: they record or answer message boxes, act on the next
 * modal window or menu from a zero-interval timer that fires inside that window's own event loop,
 * cancel progress dialogs, hold a lock on the ledger from another process and run programs under a
 * separate home folder.
 */
#include "TestSupport.h"

#include <QSettings>

#include "core/lists/SortableRows.h"
#include "core/store/DataSource.h"
#include "core/store/StoreSchema.h"
#include "core/users/Passwords.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/print/CMainFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace
{

// A connection of the test's own to the store, around the program's connections.
template <typename Work> void withStore(const DataSource::Entry &entry, Work work)
{
    // The inner block destroys db and query before removeDatabase, so no handle to the named
    // connection is still alive when it is removed.
    const QString name = QStringLiteral("test-fixture");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            entry.isServer() ? DataSource::ServerDriver : DataSource::LocalDriver, name);
        db.setDatabaseName(entry.database);
        db.setHostName(entry.host);
        db.setPort(entry.port);
        db.setUserName(entry.user);
        // A failed open fails the test with the driver's message and returns before the work runs.
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        work(query);
    }
    QSqlDatabase::removeDatabase(name);
}

DataSource::Entry withDatabase(DataSource::Entry server, const QString &database)
{
    // The entry is taken by value, so the caller's copy keeps its own database name.
    server.database = database;
    return server;
}

void run(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    // Values are bound in order to the statement's ? placeholders; a failure message also names
    // the statement.
    QVERIFY2(query.prepare(statement), qPrintable(query.lastError().text()));
    for (const QVariant &value : values)
        query.addBindValue(value);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text() + QLatin1Char(' ') + statement));
}

} // namespace

std::optional<DataSource::Entry> testServer()
{
    const QString connection = qEnvironmentVariable("ZHELVO_TEST_SERVER");
    // Without the variable no server is used and nullopt comes back; the text of a parse error is
    // not passed on.
    if (connection.isEmpty())
        return std::nullopt;
    QString error;
    return DataSource::serverFrom(connection, &error);
}

bool onServerEngine()
{
    // Only the exact value "server" selects the server engine; any other value, or none, means the
    // local file.
    return qEnvironmentVariable("ZHELVO_TEST_ENGINE") == QLatin1String("server");
}

void onOwnConnection(const DataSource::Entry &entry, const std::function<void(QSqlQuery &)> &work)
{
    withStore(entry, work);
}

void runOnServer(const DataSource::Entry &entry, const QString &statement)
{
    // Not prepared: the server prepares no statement that makes or drops a database.
    withStore(entry, [&](QSqlQuery &query) {
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    });
}

ProgramFolderFixture::ProgramFolderFixture(Store store)
{
    Passwords::setStrength(Passwords::Strength::Minimum);
    m_session.programFolder = m_dir.path();
    m_settings = std::make_unique<SettingsStore>(m_dir.path());
    if (!onServerEngine()) {
        // On the local engine the store lives in the fixture's folder, and Store::Create makes its
        // schema at once.
        DataSource::useLocalStore(m_dir.path());
        if (store == Store::Create)
            StoreSchema::createStoreIfMissing(storePath());
        return;
    }
    const std::optional<DataSource::Entry> server = testServer();
    // A server engine without a server named in the environment fails the test here, leaving the
    // fixture without a store.
    QVERIFY2(server, "ZHELVO_TEST_SERVER names no server");
    // The counter lives for the whole test process, so fixtures never share a name: the second
    // fixture in process 4321 gets zt_4321_2.
    static int fixtures = 0;
    m_database = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(++fixtures);
    // The database is created through the server entry as given, and only then is the program
    // pointed at the new database.
    runOnServer(*server, QStringLiteral("create database ") + m_database);
    m_server = withDatabase(*server, m_database);
    DataSource::useServer(*m_server);
    if (store == Store::Create)
        StoreSchema::createServerStoreIfMissing(*m_server);
}

ProgramFolderFixture::~ProgramFolderFixture()
{
    // Only server fixtures drop anything; with (force) ends other sessions so that a connection
    // the program left open does not block the drop, and m_database follows any rename.
    if (m_server)
        runOnServer(*testServer(),
                    QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
}

void ProgramFolderFixture::storeUserSet(const QString &assignments, const QVariantList &values)
{
    // assignments is pasted into the statement and values bind to its ? marks, for example "x = ?,
    // y = ?" with two values; the settings are then reloaded from the store.
    exec(QStringLiteral("update USER_SET set %1 where id = 1").arg(assignments), values);
    m_settings->load();
}

void ProgramFolderFixture::storeTable2(const QString &assignments, const QVariantList &values)
{
    m_settings->load(); // makes the row when there is none
    exec(QStringLiteral("update table2 set %1 where row1 = '1'").arg(assignments), values);
    m_settings->load();
}

void ProgramFolderFixture::makeStoreUnreadable()
{
    if (!m_server) {
        // On the local engine the store file is deleted, and the test fails if there was no file
        // to delete.
        QVERIFY(QFile::remove(storePath()));
        return;
    }
    // On the server the database is renamed, so the name the program uses no longer exists;
    // m_database follows the rename so the destructor drops the renamed database.
    const QString gone = m_database + QStringLiteral("_gone");
    runOnServer(*testServer(),
                QStringLiteral("alter database %1 rename to %2").arg(m_database, gone));
    m_database = gone;
}

DataSource::Entry ProgramFolderFixture::storeEntry() const
{
    return m_server ? *m_server : DataSource::storeFile(storePath());
}

QString ProgramFolderFixture::storePath() const
{
    return DataSource::databasePath(m_dir.path());
}

QString ProgramFolderFixture::filePath(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void ProgramFolderFixture::exec(const QString &statement, const QVariantList &values) const
{
    withStore(storeEntry(), [&](QSqlQuery &query) { run(query, statement, values); });
}

QList<QStringList> ProgramFolderFixture::rows(const QString &statement,
                                              const QVariantList &values) const
{
    QList<QStringList> result;
    withStore(storeEntry(), [&](QSqlQuery &query) {
        run(query, statement, values);
        while (query.next()) {
            QStringList row;
            // A NULL column becomes a null QString and other values go through toString; each row
            // keeps the statement's column order.
            for (int i = 0; i < query.record().count(); ++i)
                row << (query.isNull(i) ? QString() : query.value(i).toString());
            result << row;
        }
    });
    return result;
}

MessageBoxRecorder::MessageBoxRecorder()
{
    MessageBoxes::routeNotices();
    // The hook answers every message box while the recorder lives; the previous hook is kept so
    // that the destructor can put it back.
    m_previous = MessageBoxes::setHook([this](const MessageBoxes::Request &request) {
        m_requests << request;
        // Answers queued by the test are used in order, one for each box.
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        // A question the test did not answer in advance fails it: nothing is accepted
        // silently. It is answered with its safe button, so that nothing is destroyed.
        if (request.buttons != QMessageBox::Ok) {
            QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + request.text),
                         __FILE__, __LINE__);
            return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                                  : QMessageBox::Cancel;
        }
        // This is reached only for a box whose buttons are exactly Ok, so the loop returns Ok.
        for (int flag = QMessageBox::FirstButton; flag <= QMessageBox::LastButton; flag <<= 1) {
            if (request.buttons.testFlag(QMessageBox::StandardButton(flag)))
                return QMessageBox::StandardButton(flag);
        }
        return QMessageBox::NoButton;
    });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    MessageBoxes::setHook(m_previous);
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const MessageBoxes::Request &request : m_requests)
        result << request.text;
    return result;
}

NextModalWindow::NextModalWindow(std::function<void(QWidget *window)> work, const QWidget *ignored)
    : m_timer(new QTimer)
{
    // The timer has no parent and belongs to this object. A zero interval makes it fire on every
    // pass of whichever event loop is running, including the loop inside a modal window's exec.
    QTimer *timer = m_timer;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work, ignored] {
        QWidget *window = QApplication::activeModalWidget();
        // Each pass does nothing until a modal window other than ignored is active; the timer is
        // stopped before work runs, so work runs once and a window it opens is not taken as the
        // next one.
        if (!window || window == ignored)
            return;
        timer->stop();
        work(window);
    });
    timer->start(0);
}

NextModalWindow::~NextModalWindow()
{
    // Deleting the timer drops work that has not run yet, for example when no modal window
    // appeared.
    delete m_timer;
}

QStringList columnTexts(const SortableRows &rows, int column)
{
    QStringList texts;
    for (int row = 0; row < rows.rowCount(); ++row)
        texts << rows.text(row, column);
    return texts;
}

CMainFrame *shownPreview()
{
    // Returns the first visible preview among the top-level windows, or nullptr when none is
    // shown.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *frame = qobject_cast<CMainFrame *>(window); frame && frame->isVisible())
            return frame;
    }
    return nullptr;
}

ProgressCanceller::ProgressCanceller() : m_timer(new QTimer)
{
    // A zero delay makes each progress window show at once, so that it can be cancelled.
    ProgressWindow::setDelay([] { return 0; });
    QObject::connect(m_timer, &QTimer::timeout, [this] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<QProgressDialog *>(window);
            if (dialog && dialog->isVisible() && !dialog->wasCanceled()) {
                // The first push button found in the dialog is the one clicked; the wasCanceled
                // check keeps a dialog from being counted twice.
                QTest::mouseClick(dialog->findChild<QPushButton *>(), Qt::LeftButton);
                ++m_cancelled;
            }
        }
    });
    m_timer->start(0);
}

ProgressCanceller::~ProgressCanceller()
{
    delete m_timer;
    // An empty delay function brings back the default show delay for later tests.
    ProgressWindow::setDelay({});
}

QString enterOnTheRealBox(const std::function<void()> &work)
{
    return keyOnTheRealBox(work, Qt::Key_Return);
}

QString keyOnTheRealBox(const std::function<void()> &work, Qt::Key key,
                        Qt::KeyboardModifiers modifiers)
{
    // The hook is removed so that a real QMessageBox opens; it is put back after the box has been
    // handled.
    const MessageBoxes::Hook previous = MessageBoxes::setHook({});
    QString asked;
    {
        // The NextModalWindow lives only in this block, so its timer is gone before the hook is
        // put back.
        const NextModalWindow box([&asked, key, modifiers](QWidget *window) {
            if (auto *question = qobject_cast<QMessageBox *>(window))
                asked = question->text();
            if (modifiers == Qt::AltModifier)
                pressAlt(window, key);
            else
                QTest::keyClick(window, key, modifiers);
            // A key the box does not take fails the test, not the whole run.
            if (window->isVisible()) {
                // Closing the box lets work return; QFAIL marks the test failed and returns only
                // from this lambda.
                window->close();
                QFAIL("the box did not take the key");
            }
        });
        work();
    }
    MessageBoxes::setHook(previous);
    return asked;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives empty bytes, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void typeInto(QWidget *target, const QString &text)
{
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void doubleClick(QWidget *target, const QPoint &position)
{
    const QPointF local(position);
    const QPointF global(target->mapToGlobal(position));
    // This is the order a window system sends for a double click: press, release, double-click,
    // release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // No button is held on a release; the left button is held for the other events.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

namespace
{

// Opens a menu with the action and picks its entry by the underlined letter, inside the menu's
// own loop; false when no menu opened.
bool chooseFromMenuOpenedBy(const std::function<void()> &open, char letter)
{
    bool opened = false;
    // Fires inside the menu's own loop; gone with this function when no menu opened.
    QTimer chooser;
    chooser.setSingleShot(true);
    QObject::connect(&chooser, &QTimer::timeout, [letter, &opened] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            opened = true;
            // The letter picks the entry with that underlined letter. When it picks nothing, as
            // with a disabled entry, the menu is closed so that open can return.
            QTest::keyClick(menu, letter);
            if (menu->isVisible())
                menu->close();
        }
    });
    // Started before open, the zero timer fires in the first event loop that open runs, which is
    // the menu's own loop when open shows a menu.
    chooser.start(0);
    open();
    return opened;
}

} // namespace

bool chooseFromRecordMenu(QAbstractItemView *list, int row, char letter)
{
    return chooseFromMenuOpenedBy(
        [list, row] {
            // The press selects the row; the window system then asks for the context menu.
            QWidget *viewport = list->viewport();
            // The click lands in the middle of the row's cell in column 1.
            const QPoint place = list->visualRect(list->model()->index(row, 1)).center();
            QTest::mousePress(viewport, Qt::RightButton, {}, place);
            // The context menu event is sent between the press and the release, and a menu it
            // opens runs its loop inside sendEvent.
            QContextMenuEvent request(QContextMenuEvent::Mouse, place,
                                      viewport->mapToGlobal(place));
            QApplication::sendEvent(viewport, &request);
            QTest::mouseRelease(viewport, Qt::RightButton, {}, place);
        },
        letter);
}

bool chooseFromRecordMenuByKeys(QAbstractItemView *list, char letter)
{
    const bool opened = chooseFromMenuOpenedBy(
        [list] {
            list->setFocus();
            // Shift+F10 asks for a context menu from the keyboard.
            QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        },
        letter);
    // The window system gives the window back its activation when the menu closes; the
    // offscreen one does not.
    if (opened && QApplication::activeWindow() == nullptr) {
        list->activateWindow();
        // Returns false when the list's window does not become active again within
        // qWaitForWindowActive's timeout.
        return QTest::qWaitForWindowActive(list->window());
    }
    return opened;
}

void chooseFromSaveMenu(QWidget *mainWindow, char letter)
{
    QTimer::singleShot(0, [letter] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        // The popup must be the menu numbered 154, opened by the button numbered 6 below; any
        // other popup fails the test.
        QCOMPARE(menu->objectName(), "154");
        QTest::keyClick(menu, letter);
    });
    QTest::mouseClick(mainWindow->findChild<QPushButton *>("6"), Qt::LeftButton);
}

void chooseFromDataMenu(QWidget *mainWindow, char letter)
{
    QTimer::singleShot(0, [letter] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // Only the menu numbered 151 gets the letter, but whatever popup is open is closed either
        // way.
        if (menu && menu->objectName() == "151")
            QTest::keyClick(menu, letter);
        // A key of a disabled entry leaves the menu open.
        if (menu && menu->isVisible())
            menu->close();
    });
    QTest::mouseClick(mainWindow->findChild<QPushButton *>("13"), Qt::LeftButton);
}

bool inModifyMode(QWidget *mainWindow)
{
    // In modify mode the button numbered 6 shows this label, meaning modify and print.
    return mainWindow->findChild<QPushButton *>("6")->text() == QStringLiteral("修改并打印(&M)");
}

// Alt and a letter, as a clerk presses them on the window; the offscreen window system leaves the
// closed menu whose entry opened the window active, so the window is activated first. A button
// takes its letter as an animated click: it is clicked a moment later, and the events are let
// run until then.
void pressAlt(QWidget *window, Qt::Key key)
{
    // requestActivate does not wait, so the code waits for the focus window before sending the
    // keys.
    window->windowHandle()->requestActivate();
    QVERIFY(QTest::qWaitFor(
        [window] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    QTest::keyClick(window, key, Qt::AltModifier);
    QTest::qWait(300);
}

void inSettingsWindow(QWidget *mainWindow, int page,
                      const std::function<void(QWidget *window)> &work)
{
    bool done = false;
    const NextModalWindow settings([&](QWidget *window) {
        // The next modal window must be the settings window, whose title is 设置.
        QCOMPARE(window->windowTitle(), "设置");
        window->windowHandle()->requestActivate();
        QVERIFY(QTest::qWaitFor(
            [window] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
        // Each Ctrl+Tab moves one page on, so page 2 takes two presses from the first page.
        for (int turn = 0; turn < page; ++turn)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        work(window);
        done = true;
        window->close();
    });
    pressAlt(mainWindow, Qt::Key_I);
    QVERIFY(done);
}

LedgerLockHolder::LedgerLockHolder(const QString &storePath)
    : m_process(std::make_unique<QProcess>())
{
    QSettings configuration(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                            QStringLiteral("zhelvo"));
    // The program's busy timeout is set to 1 in the user-scope settings while the lock is held;
    // the destructor removes the setting again.
    configuration.setValue(QStringLiteral("Store/BusyTimeout"), 1);
    configuration.sync();
    // A python process opens the ledger, begins an exclusive transaction, reports "locked" and
    // then blocks reading its standard input, which keeps the transaction open.
    m_process->start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sqlite3, sys\n"
                                     "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                     "c.execute('begin exclusive')\n"
                                     "print('locked', flush=True)\n"
                                     "sys.stdin.read()\n"),
                      storePath});
    // m_holding is true only when the process reports the lock within 10 s.
    m_holding = m_process->waitForReadyRead(10000) &&
                m_process->readAllStandardOutput().startsWith("locked");
}

LedgerLockHolder::~LedgerLockHolder()
{
    // Closing standard input ends the script's read, so it exits and releases its lock; if it has
    // not finished within 10 s it is killed.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(10000))
        m_process->kill();
    QSettings configuration(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                            QStringLiteral("zhelvo"));
    configuration.remove(QStringLiteral("Store/BusyTimeout"));
}

QString cannotOpenUnreadable()
{
    // On the server engine the cannot-open message has a second line about the missing database.
    return onServerEngine() ? CannotOpen + QLatin1Char('\n') + Notices::ServerNoDatabase
                            : CannotOpen;
}

std::unique_ptr<QProcess> Machine::start(const QString &program, const QStringList &arguments) const
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // HOME and the XDG folders point into m_home, so the program reads and writes its settings
    // there instead of in the tester's own home.
    environment.insert("HOME", m_home.path());
    environment.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
    environment.insert("XDG_DATA_HOME", m_home.path() + "/.local/share");
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_home.path());
    // With a prefix, the prefix's first element is started and the program follows the rest of the
    // prefix: prefix {a, b} with program p and arguments {x} starts a with {b, p, x}.
    if (m_prefix.isEmpty())
        process->start(program, arguments);
    else
        process->start(m_prefix.first(), m_prefix.mid(1) + QStringList{program} + arguments);
    return process;
}

Machine::Ran Machine::run(const QString &program, const QStringList &arguments) const
{
    const std::unique_ptr<QProcess> process = start(program, arguments);
    // A run that takes longer than 120 s gives a default Ran instead of partial output.
    if (!process->waitForFinished(120000))
        return {};
    return {process->exitCode(), QString::fromUtf8(process->readAllStandardOutput()),
            QString::fromUtf8(process->readAllStandardError())};
}

QStringList Machine::keyFiles() const
{
    QStringList found;
    // Searches all of m_home, hidden files and subfolders included, for files ending in .key.
    QDirIterator files(m_home.path(), {"*.key"}, QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        found << files.next();
    return found;
}
