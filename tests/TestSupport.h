#pragma once

#include "core/base/Notices.h"
#include "core/settings/SettingsStore.h"
#include "core/store/DataSource.h"
#include "core/users/Session.h"
#include "gui/controls/MessageBoxes.h"

#include <QList>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVariantList>

#include <functional>

class QSqlQuery;
#include <memory>
#include <optional>

// The PostgreSQL server of the tests (ZHELVO_TEST_SERVER, a libpq connection string), if any.
std::optional<DataSource::Entry> testServer();
// Whether the test runs on the server engine (ZHELVO_TEST_ENGINE=server).
bool onServerEngine();
// A connection of the test's own to a store, with the entry's login, around the program's.
void onOwnConnection(const DataSource::Entry &entry, const std::function<void(QSqlQuery &)> &work);
// Runs a statement on the server database of the entry, on a connection of the test's own.
void runOnServer(const DataSource::Entry &entry, const QString &statement);

// A program folder of its own for one test: the data source points at it, and a new store is
// made there unless asked otherwise. On the server engine the data source points at a new
// database of the test server instead, dropped again at the end. The folder comes with a session
// and a settings store of its own, as the application gives its windows.
class ProgramFolderFixture
{
public:
    enum class Store { Create, None };
    explicit ProgramFolderFixture(Store store = Store::Create);
    ~ProgramFolderFixture();

    QString path() const { return m_dir.path(); }
    Session &session() { return m_session; }
    SettingsStore &settings() { return *m_settings; }
    QString storePath() const;
    DataSource::Entry storeEntry() const;
    // Takes the store away from the data source: the file is deleted, the database renamed.
    void makeStoreUnreadable();
    QString filePath(const QString &name) const;

    // Direct access to the store file, around the program's own connection.
    void exec(const QString &statement, const QVariantList &values = {}) const;
    QList<QStringList> rows(const QString &statement, const QVariantList &values = {}) const;
    // Stores settings as a save in a settings window would ("paperSet = ?" of USER_SET, "row3 =
    // ?" of table2) and reads the folder's settings store again.
    void storeUserSet(const QString &assignments, const QVariantList &values);
    void storeTable2(const QString &assignments, const QVariantList &values);

private:
    QTemporaryDir m_dir;
    Session m_session;
    std::unique_ptr<SettingsStore> m_settings;
    std::optional<DataSource::Entry> m_server;
    QString m_database;
};

// Another copy of the program holding a ledger file's write lock, as a long save or a backup
// does: a second process that takes the lock when made and lets it go when destroyed. The
// program's own wait for a busy ledger is made one second long for the test's configuration.
class LedgerLockHolder
{
public:
    explicit LedgerLockHolder(const QString &storePath);
    ~LedgerLockHolder();
    bool isHolding() const { return m_holding; }

private:
    std::unique_ptr<QProcess> m_process;
    bool m_holding = false;
};

// Answers every message box of the program and remembers what was asked.
class MessageBoxRecorder
{
public:
    MessageBoxRecorder();
    ~MessageBoxRecorder();

    // Answers for the next boxes, in order; a box with no answer queued gets its first button.
    void answerNext(QMessageBox::StandardButton answer) { m_answers << answer; }
    const QList<MessageBoxes::Request> &requests() const { return m_requests; }
    QStringList texts() const;
    void clear() { m_requests.clear(); }

private:
    QList<MessageBoxes::Request> m_requests;
    QList<QMessageBox::StandardButton> m_answers;
    MessageBoxes::Hook m_previous;
};

// Runs the work once on the next modal window other than the ignored one, as soon as it is open
// (the event loop is then inside that window's run), so that a test can fill it in and close
// it. Stops watching when it goes out of scope.
class NextModalWindow
{
public:
    explicit NextModalWindow(std::function<void(QWidget *window)> work,
                             const QWidget *ignored = nullptr);
    ~NextModalWindow();

private:
    QTimer *m_timer;
};

// Shows every progress dialog at once and presses its cancel button as soon as it shows, as a
// clerk who changed their mind would. Stops when it goes out of scope.
class ProgressCanceller
{
public:
    ProgressCanceller();
    ~ProgressCanceller();
    // How many progress dialogs were cancelled.
    int cancelled() const { return m_cancelled; }

private:
    QTimer *m_timer;
    int m_cancelled = 0;
};

// Does the work with real message boxes, presses Enter on the first box that opens, as a clerk
// who trusts the default button, and returns that box's text.
QString enterOnTheRealBox(const std::function<void()> &work);
// The same with another key pressed on the box (Alt and a button's access key).
QString keyOnTheRealBox(const std::function<void()> &work, Qt::Key key,
                        Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The whole content of a file, or nothing when it cannot be read.
QByteArray fileBytes(const QString &path);

class CMainFrame;
// The print preview window that is shown, if any.
CMainFrame *shownPreview();

class SortableRows;

// The texts of one column of a list, top to bottom.
QStringList columnTexts(const SortableRows &rows, int column);

// Alt and a letter pressed on the window as a clerk presses them, and the events let run until a
// button that takes the letter has been clicked.
void pressAlt(QWidget *window, Qt::Key key);
// Opens the settings window from the main window with Alt+I, run modally as the program runs
// it, turns to the page with Ctrl+Tab, does the work there and closes the window.
void inSettingsWindow(QWidget *mainWindow, int page,
                      const std::function<void(QWidget *window)> &work);
// Types like a keyboard would, one character at a time (Chinese included).
void typeInto(QWidget *target, const QString &text);
// The events a double-click delivers: press, release, double-click, release.
void doubleClick(QWidget *target, const QPoint &position);

class QAbstractItemView;
// Right-clicks a row of the ledger as a clerk does and picks an entry of the menu that opens by
// its underlined letter; false when no menu opened.
bool chooseFromRecordMenu(QAbstractItemView *list, int row, char letter);

// Opens the ledger's record menu from the keyboard (Shift+F10), which keeps the rows selected as
// they are, and picks an entry by its underlined letter; false when no menu opened.
bool chooseFromRecordMenuByKeys(QAbstractItemView *list, char letter);
// Clicks button 6 of the main window and picks an entry of its menu by its underlined letter.
void chooseFromSaveMenu(QWidget *mainWindow, char letter);
// Clicks button 13 and picks an entry of the data menu by its underlined letter; the menu is
// closed if the entry does not take the key.
void chooseFromDataMenu(QWidget *mainWindow, char letter);
// Whether the main window's form corrects a stored receipt: button 6 says so.
bool inModifyMode(QWidget *mainWindow);

// Another computer: a home and configuration of its own, nothing copied from this one. Its
// programs run through `prefix` when one is given ("ip netns exec …": a network of its own).
class Machine
{
public:
    explicit Machine(const QStringList &prefix = {}) : m_prefix(prefix) {}

    struct Ran {
        int status = -1;
        QString output;
        QString errors;
    };
    // Runs the program to its end.
    Ran run(const QString &program, const QStringList &arguments) const;
    // Starts the program and leaves it running.
    std::unique_ptr<QProcess> start(const QString &program, const QStringList &arguments) const;
    // Every key file the machine holds.
    QStringList keyFiles() const;

private:
    QTemporaryDir m_home;
    QStringList m_prefix;
};

inline const QString CannotOpen = QStringLiteral("不能打开数据库");
// What the clerk is told of a store made unreadable: on the server, its database is gone.
QString cannotOpenUnreadable();
