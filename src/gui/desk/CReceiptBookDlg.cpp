/*
 * Runs the main receipt window: a form for one receipt above a sortable ledger list, with buttons,
 * menus and keys for saving, printing, previewing, exporting and managing data. Form data moves
 * through m_values. readForm copies the controls into it, the code changes it or hands it to
 * ReceiptDesk, and showValues writes back only the fields that differ. ReceiptDesk decides saving,
 * corrections, opening rows, deleting and permissions, while Ledger fills the list model and the
 * summary label. markFormClean snapshots m_values into m_cleanValues after each load, new receipt
 * or opened row, and closing compares against that snapshot.
 */
#include "CReceiptBookDlg.h"

#include "CAboutDlg.h"
#include "HelpFile.h"
#include "core/base/TypedText.h"
#include "core/desk/ReceiptDesk.h"
#include "core/drawing/FormUnderlay.h"
#include "core/drawing/PaperFormats.h"
#include "core/drawing/ReceiptPdf.h"
#include "core/drawing/ReceiptPrinter.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/receipts/TypedAmount.h"
#include "core/settings/SettingsStore.h"
#include "core/users/Session.h"
#include "gui/audit/LedgerAudit.h"
#include "gui/print/CMainFrame.h"
#include "gui/print/PdfFiles.h"

#include "core/reports/SheetExport.h"
#include "gui/controls/CAutoCompleteCombo.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/CalendarKeys.h"
#include "gui/controls/Controls.h"
#include "gui/controls/DialogUnits.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/ProgressWindow.h"
#include "gui/reports/CQueryDlg.h"
#include "gui/reports/CSortListCtrl.h"
#include "gui/reports/CStatDlg.h"
#include "gui/reports/SheetFiles.h"
#include "gui/settings/CSettingsDlg.h"
#include "gui/settings/LedgerMaintenance.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>

#include <climits>
#include <functional>

namespace
{

// Shown on the save button by showModifyMode, depending on whether the desk is correcting a stored
// receipt.
const QString ModifyCaption = QStringLiteral("修改并打印(&M)");
const QString NewCaption = QStringLiteral("打印并保存(&S)");
const QColor WindowBackground(245, 245, 245);
const Qt::Alignment RightCentred = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment LeftCentred = Qt::AlignLeft | Qt::AlignVCenter;
// In pixels, unlike the dialog-unit rectangles used for every other size here.
const int LedgerRowHeight = 19;
// The window's size in the units DialogUnits works in; the same numbers pick the font that fits
// the screen and then give the fixed window size.
const QSize WindowUnits(478, 361);

// The free area of the screen, less what a window's frame and title take.
QSize screenRoom()
{
    // Pixel allowance for the frame and title bar, taken off the screen's available size.
    constexpr int FrameWidth = 16;
    constexpr int FrameHeight = 40;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen, the room is unlimited, so the font is fitted to nothing smaller than the
    // window needs.
    if (!screen)
        return QSize(INT_MAX, INT_MAX);
    return screen->availableGeometry().size() - QSize(FrameWidth, FrameHeight);
}

// True only when the answer is OK; any other answer counts as declining.
bool confirm(QWidget *parent, const QString &text)
{
    return MessageBoxes::ask(parent, {text, QStringLiteral("确认"), QMessageBox::Warning,
                                      QMessageBox::Ok | QMessageBox::Cancel,
                                      QMessageBox::Cancel}) == QMessageBox::Ok;
}

// A numbered control at its place in the window.
template <typename Control> Control *placed(Control *control, const char *id, const QRect &rect)
{
    // numbered returns the control it was given, which is why the typed control pointer can be
    // returned after setGeometry.
    numbered(control, id)->setGeometry(rect);
    return control;
}

// Writing only on a difference leaves the caret and selection of an unchanged field where the
// clerk put them.
void showText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void showText(QComboBox *combo, const QString &text)
{
    // setEditText writes the edit line of an editable combo without choosing one of its items.
    if (combo->currentText() != text)
        combo->setEditText(text);
}

} // namespace

CReceiptBookDlg::CReceiptBookDlg(const Session &session, SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_session(session), m_settings(settings)
{
    // A dialog with a minimize button, which Qt's default dialog flags don't give.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // The font is chosen first and the DialogUnits below are made from it, so every rectangle
    // scales with that font.
    setFont(DialogUnits::fitting(QFont(QStringLiteral("Tahoma"), 9), WindowUnits, screenRoom()));
    fillBackground(this, WindowBackground);
    const DialogUnits units(font());
    setFixedSize(units.size(WindowUnits.width(), WindowUnits.height()));
    // Order matters: loadOpeningValues uses m_range, m_ledger, m_desk and the save button, which
    // these calls create.
    createForm(units);
    createButtons(units);
    createLedger(units);
    createSaveMenu();
    loadOpeningValues();
    // Item lists are read again whenever the settings announce a change to one of them.
    connect(&m_settings, &SettingsStore::itemsChanged, this, &CReceiptBookDlg::FillItemCombo);
    // Only widgets that exist at this point get the filter. It is what turns Enter into moving to
    // the next field.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
}

CReceiptBookDlg::~CReceiptBookDlg() = default;

QString CReceiptBookDlg::titleFor(const QString &userName, const QString &userRight)
{
    // Any right but an ordinary user's is an administrator's, the default one's empty right too.
    return QStringLiteral("ZhelvoV2.4.6 --- 用户名：%1（%2）")
        .arg(userName, userRight.isEmpty() ? QStringLiteral("管理员") : userRight);
}

void CReceiptBookDlg::run()
{
    // A loop of its own rather than exec, because QDialog ends exec's loop when the dialog is
    // hidden and OpenPrintPreview hides this window while the preview is open. Only the finished
    // signal, from accept, reject or done, ends this loop.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    setWindowModality(Qt::ApplicationModal);
    show();
    loop.exec(QEventLoop::DialogExec);
}

QLabel *CReceiptBookDlg::addLabel(const QString &text, Qt::Alignment alignment, const QRect &rect)
{
    auto *label = new QLabel(text, this);
    label->setAlignment(alignment);
    label->setGeometry(rect);
    return label;
}

QPushButton *CReceiptBookDlg::addButton(const char *id, const QString &text, const QRect &rect)
{
    auto *button = placed(new CHoverButton(text, this), id, rect);
    // With no auto-default, Enter never presses a focused button. The event filter handles Enter
    // instead.
    button->setAutoDefault(false);
    return button;
}

CAutoCompleteCombo *CReceiptBookDlg::addCombo(const char *id, bool sorted, const QRect &rect)
{
    return placed(new CAutoCompleteCombo(sorted, this), id, rect);
}

void CReceiptBookDlg::createForm(const DialogUnits &u)
{
    placed(new QGroupBox(this), "1029", u.rect(10, 4, 378, 147));
    // Each rule's orientation comes from its shape. The 1 by 119 rectangle is taller than it is
    // wide, so it becomes a vertical line, and the 378 by 1 one a horizontal line.
    for (const QRect &rule : {u.rect(10, 31, 378, 1), u.rect(271, 32, 1, 119)}) {
        auto *line = new QFrame(this);
        line->setFrameShape(rule.height() > rule.width() ? QFrame::VLine : QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(rule);
    }

    m_dateSwitch =
        placed(new QCheckBox(QStringLiteral("开票日期："), this), "1057", u.rect(32, 15, 44, 12));
    // clicked fires only on the clerk's own clicks, not on setChecked in showValues. The checkbox
    // state goes through readForm into m_values before it enables the date.
    connect(m_dateSwitch, &QCheckBox::clicked, this, [this] {
        readForm();
        m_date->setEnabled(m_values.dateSwitch);
    });
    m_date = placed(new QDateEdit(this), "1008", u.rect(79, 14, 98, 12));
    m_date->setCalendarPopup(true);
    openCalendarOnKeys(m_date);
    m_date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    addLabel(QStringLiteral("NO："), LeftCentred, u.rect(256, 14, 16, 12));
    m_number = placed(new QLineEdit(this), "1027", u.rect(282, 14, 97, 12));

    addLabel(QStringLiteral("缴款单位或个人："), RightCentred, u.rect(18, 38, 58, 12));
    m_payer = addCombo("1037", true, u.rect(79, 38, 182, 12));
    addLabel(QStringLiteral("款  项  内  容："), RightCentred, u.rect(18, 60, 58, 12));
    m_items = addCombo("1002", true, u.rect(79, 60, 182, 12));
    addLabel(QStringLiteral("金           额 ："), RightCentred, u.rect(18, 82, 58, 12));
    m_amount = placed(new QLineEdit(this), "1023", u.rect(79, 82, 66, 12));
    connect(m_amount, &QLineEdit::textEdited, this, &CReceiptBookDlg::OnAmountChanged);
    addLabel(QStringLiteral("收款方式："), LeftCentred, u.rect(176, 82, 35, 12));
    // Unlike the other item combos, the payment ways keep their stored order.
    m_payModule = addCombo("1005", false, u.rect(214, 82, 47, 12));
    addLabel(QStringLiteral("人    民    币    \n （ 大   写 ）    "),
             Qt::AlignRight | Qt::AlignTop, u.rect(18, 102, 58, 16));
    m_capitals = placed(new QLineEdit(this), "1010", u.rect(79, 104, 182, 12));
    // Worked out from the amount: shown, never typed.
    m_capitals->setReadOnly(true);
    // Click focus only, so Tab passes over the read-only capitals.
    m_capitals->setFocusPolicy(Qt::ClickFocus);
    addLabel(QStringLiteral("收  款  单  位："), RightCentred, u.rect(18, 129, 58, 12));
    m_company = addCombo("1026", true, u.rect(79, 129, 98, 12));
    addLabel(QStringLiteral("收款人："), RightCentred, u.rect(181, 129, 31, 12));
    m_payee = addCombo("1025", true, u.rect(214, 129, 47, 12));
    addLabel(QStringLiteral("备 注："), LeftCentred, u.rect(282, 45, 31, 12));
    m_remark = placed(new QPlainTextEdit(this), "1007", u.rect(282, 60, 97, 81));
    m_remark->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the remark instead of typing a tab character into it.
    m_remark->setTabChangesFocus(true);
    // FillItemCombo indexes this list by the ItemTables::List value, so each combo's position here
    // must equal the value of the list it shows.
    m_itemCombos = {m_items, m_payer, m_payee, m_payModule, m_company};
}

void CReceiptBookDlg::createButtons(const DialogUnits &u)
{
    QPushButton *help = addButton("11", QStringLiteral("帮助(&H)"), u.rect(410, 9, 55, 17));
    // The help menu opens under the button's bottom-left corner, in screen coordinates.
    connect(help, &QPushButton::clicked, this,
            [this, help] { OpenHelpMenu(help->mapToGlobal(help->rect().bottomLeft())); });
    auto *f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this,
            [this] { HelpFile::openHelp(this, m_session.programFolder); });
    QPushButton *settings = addButton("9", QStringLiteral("设置(&I)"), u.rect(410, 40, 55, 17));
    connect(settings, &QPushButton::clicked, this, &CReceiptBookDlg::OpenSettings);
    QPushButton *newButton = addButton("5", QStringLiteral("新建(&N)"), u.rect(410, 71, 55, 17));
    connect(newButton, &QPushButton::clicked, this, &CReceiptBookDlg::beginNewFromThePayer);
    QPushButton *preview =
        addButton("1065", QStringLiteral("打印预览(&P)"), u.rect(410, 102, 55, 17));
    connect(preview, &QPushButton::clicked, this, &CReceiptBookDlg::OpenPrintPreview);
    m_saveButton = addButton("6", NewCaption, u.rect(410, 133, 55, 17));
    // The save button does not save by itself; it opens the menu that chooses between print and
    // save, print only, and save only.
    connect(m_saveButton, &QPushButton::clicked, this, [this] {
        m_saveMenu->exec(m_saveButton->mapToGlobal(m_saveButton->rect().bottomLeft()));
    });
    QPushButton *query = addButton("8", QStringLiteral("查询(&Q)"), u.rect(48, 335, 64, 17));
    connect(query, &QPushButton::clicked, this, &CReceiptBookDlg::OpenQuery);
    QPushButton *statistics =
        addButton("14", QStringLiteral("分类统计(&C)"), u.rect(154, 335, 64, 17));
    connect(statistics, &QPushButton::clicked, this, &CReceiptBookDlg::OpenStatistics);
    QPushButton *exportButton =
        addButton("1050", QStringLiteral("导出Excel表(&E)"), u.rect(260, 335, 64, 17));
    connect(exportButton, &QPushButton::clicked, this, &CReceiptBookDlg::ExportLedgerToSheet);
    QPushButton *dataButton =
        addButton("13", QStringLiteral("管理数据(&M)"), u.rect(366, 335, 64, 17));
    connect(dataButton, &QPushButton::clicked, this, [this, dataButton] {
        OpenDataMenu(dataButton->mapToGlobal(dataButton->rect().bottomLeft()));
    });
}

void CReceiptBookDlg::OpenHelpMenu(const QPoint &globalPosition)
{
    QMenu menu(QStringLiteral("帮助菜单"), this);
    menu.setObjectName(QStringLiteral("156"));
    QAction *help = menu.addAction(QStringLiteral("帮助(&H)..."));
    help->setObjectName(QStringLiteral("32776"));
    connect(help, &QAction::triggered, this,
            [this] { HelpFile::openHelp(this, m_session.programFolder); });
    menu.addSeparator();
    QAction *about = menu.addAction(QStringLiteral("关于(&A)..."));
    about->setObjectName(QStringLiteral("32778"));
    // The about box is modal and ends when this action's handler returns.
    connect(about, &QAction::triggered, this, [] {
        CAboutDlg box;
        box.exec();
    });
    // exec blocks until the menu closes, so the stack-held menu and its actions outlive any
    // triggered handler.
    menu.exec(globalPosition);
}

void CReceiptBookDlg::OpenDataMenu(const QPoint &globalPosition)
{
    QMenu menu(QStringLiteral("数据菜单"), this);
    menu.setObjectName(QStringLiteral("151"));
    // Each entry pairs a menu text with the maintenance command it runs, and a flag saying whether
    // only a user who may change the ledger gets it enabled.
    const struct {
        const char *id;
        QString text;
        void (*command)(QWidget *parent, const Session &session);
        bool administratorsOnly;
    } entries[] = {
        {"32772", QStringLiteral("导入恢复数据库(&I)"), LedgerMaintenance::Restore, true},
        {"32773", QStringLiteral("导出备份数据库(&O)"), LedgerMaintenance::Backup, false},
        {"32785", QStringLiteral("重新开始记账(&R)"), LedgerMaintenance::StartFresh, true},
        {"autoRestore", QStringLiteral("从自动备份恢复(&A)..."),
         LedgerMaintenance::RestoreFromAutomaticBackup, true},
        {"operationLog", QStringLiteral("操作记录(&L)..."), LedgerAudit::OpenOperationLog, true},
        {"numberAudit", QStringLiteral("收据编号核对(&N)..."), LedgerAudit::OpenNumberAudit, true},
    };
    // A separator goes between entries, never before the first: the menu is empty only on the
    // first pass.
    for (const auto &entry : entries) {
        if (!menu.actions().isEmpty())
            menu.addSeparator();
        QAction *action = menu.addAction(entry.text);
        action->setObjectName(QLatin1String(entry.id));
        // Backup is the one entry left enabled for a user who may not change the ledger; the
        // others are shown greyed out.
        action->setEnabled(!entry.administratorsOnly || m_desk->mayChangeLedger());
        // The command pointer is copied so the lambda does not refer to the table, which ends with
        // this call.
        const auto command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { command(this, m_session); });
    }
    menu.exec(globalPosition);
}

void CReceiptBookDlg::OpenQuery()
{
    CQueryDlg query(*m_ledger, this);
    query.exec();
}

void CReceiptBookDlg::OpenStatistics()
{
    CStatDlg statistics(this);
    statistics.exec();
}

void CReceiptBookDlg::ExportLedgerToSheet()
{
    SheetFiles::saveAndOpen(
        this, QStringLiteral("收款记录"), [this](const QString &path, WorkProgress &progress) {
            // The sheet is written from the list model as it stands, in its current sort and
            // display range.
            return SheetExport::writeLedger(path, *m_list->listModel(), Ledger::Amount, progress);
        });
}

void CReceiptBookDlg::createLedger(const DialogUnits &u)
{
    // An ordinary user is offered only what an ordinary user can do: look at a receipt.
    QLabel *hint =
        addLabel(m_session.isOrdinaryUser()
                     ? QStringLiteral("[双击或按回车键查看记录]")
                     : QStringLiteral(
                           "[双击查看记录；右键功能菜单；可按住Ctrl或Shift键选中多条记录批量打印]"),
                 LeftCentred, u.rect(10, 157, 233, 11));
    numbered(hint, "1060");
    setColour(hint, QPalette::WindowText, QColor(0, 0, 255));
    QLabel *rangeLabel =
        addLabel(QStringLiteral("显示范围："), LeftCentred, u.rect(288, 155, 35, 11));
    numbered(rangeLabel, "1064");
    setColour(rangeLabel, QPalette::WindowText, QColor(0, 199, 0));
    m_range = placed(new QComboBox(this), "1015", u.rect(327, 155, 62, 12));
    m_range->addItems(Ledger::rangeNames());
    connect(m_range, &QComboBox::activated, this, &CReceiptBookDlg::OnDisplayRangeChanged);

    auto *rows = new LedgerRows;
    m_list = placed(new CSortListCtrl(rows, this), "1000", u.rect(10, 171, 458, 139));
    m_list->setRowHeight(LedgerRowHeight);
    QList<CSortListCtrl::Column> columns;
    // The width left for columns is the list's width less both frame edges and a vertical
    // scrollbar. Columns that fit it need no horizontal scrolling even when the scrollbar shows.
    const int listWidth = m_list->width() - 2 * m_list->frameWidth() -
                          m_list->verticalScrollBar()->sizeHint().width();
    const QList<int> widths = Ledger::columnWidths(m_list->fontMetrics(), listWidth);
    // Relies on Ledger::columns() and the widths list both holding at least ColumnCount entries.
    for (int column = 0; column < Ledger::ColumnCount; ++column) {
        const Ledger::ColumnSpec &spec = Ledger::columns()[column];
        columns << CSortListCtrl::Column{spec.heading, widths[column], spec.alignment};
    }
    m_list->setColumns(columns);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        // The request position is in viewport coordinates, so it is mapped from the viewport and
        // not from the list.
        OnLedgerRightClick(m_list->viewport()->mapToGlobal(position));
    });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { ViewRecord(); });

    m_summary = addLabel(QString(), LeftCentred, u.rect(10, 309, 458, 17));
    numbered(m_summary, "1062");
    m_summary->setFont(QFont(QStringLiteral("宋体"), 11.8));
    setColour(m_summary, QPalette::WindowText, QColor(255, 255, 0));
    fillBackground(m_summary, QColor(115, 151, 234));

    // The ledger is made after the list, from the same row model, and the desk keeps a reference
    // to it. That reference is valid only while m_ledger, a child of this window, lives.
    m_ledger = new Ledger(rows, QDate::currentDate(), this);
    m_desk = std::make_unique<ReceiptDesk>(m_session, m_settings, *m_ledger);
    // The current summary is set once here, and the connection below keeps it up to date.
    m_summary->setText(m_ledger->summaryText());
    connect(m_ledger, &Ledger::summaryChanged, m_summary, &QLabel::setText);
}

void CReceiptBookDlg::createSaveMenu()
{
    m_saveMenu = new QMenu(QStringLiteral("保存菜单"), this);
    m_saveMenu->setObjectName(QStringLiteral("154"));
    QAction *printAndSave = m_saveMenu->addAction(QStringLiteral("打印/保存(&M)"));
    printAndSave->setObjectName(QStringLiteral("32775"));
    // true asks saveAndStartNew to print as well as save.
    connect(printAndSave, &QAction::triggered, this, [this] { saveAndStartNew(true); });
    m_saveMenu->addSeparator();
    QAction *print = m_saveMenu->addAction(QStringLiteral("打印(&P)"));
    print->setObjectName(QStringLiteral("32782"));
    connect(print, &QAction::triggered, this, &CReceiptBookDlg::printForm);
    m_saveMenu->addSeparator();
    QAction *save = m_saveMenu->addAction(QStringLiteral("保存(&S)"));
    save->setObjectName(QStringLiteral("32774"));
    connect(save, &QAction::triggered, this, [this] { saveAndStartNew(false); });
    // Called from here, so the shortcuts exist only once the save menu and the form they act on
    // are built.
    createKeys();
}

void CReceiptBookDlg::createKeys()
{
    // The keys clerks know from other programs, beside the buttons' own access keys.
    const auto onKey = [this](const QKeySequence &key, const std::function<void()> &work) {
        // Each shortcut belongs to this window and is deleted with it.
        connect(new QShortcut(key, this), &QShortcut::activated, this, work);
    };
    onKey(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveAndStartNew(false); });
    // Ctrl+P saves as well as prints, so a receipt is never printed without first being stored.
    onKey(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { saveAndStartNew(true); });
    onKey(QKeySequence(Qt::CTRL | Qt::Key_N), [this] { beginNewFromThePayer(); });
    // From the form to the ledger and back.
    const auto switchFocus = [this] {
        // F6 and Ctrl+L toggle: from the list to the payer field, and from anywhere else to the
        // list.
        if (m_list->hasFocus())
            m_payer->setFocus();
        else
            m_list->setFocus();
    };
    onKey(QKeySequence(Qt::Key_F6), switchFocus);
    onKey(QKeySequence(Qt::CTRL | Qt::Key_L), switchFocus);
}

void CReceiptBookDlg::loadOpeningValues()
{
    m_settings.load();
    const StoredSettings &settings = m_settings.values();
    // A stored range outside 0 to RangeCount - 1 shows all receipts instead.
    const bool knownRange =
        settings.displayRange >= 0 && settings.displayRange < Ledger::RangeCount;
    m_range->setCurrentIndex(knownRange ? settings.displayRange : Ledger::AllReceipts);
    ReceiptDesk::Form &form = m_values.form;
    // The date is always today on opening. The number and the kept fields come from the stored
    // settings, while payer and capitals start empty.
    form.date = QDate::currentDate();
    form.number = settings.nextNumber;
    form.payee = settings.payee;
    form.company = settings.company;
    form.remark = settings.remark;
    form.payModule = settings.payModule;
    form.items = settings.item;
    form.amount = QStringLiteral("0.00");
    setWindowTitle(titleFor(m_session.userName, m_session.userRight));
    m_ledger->FillLedger(settings.displayRange);
    showModifyMode();
    showValues();
    // The day part is selected so the arrow keys and wheel step whole days.
    m_date->setCurrentSection(QDateTimeEdit::DaySection);
    fillItemCombos();
    m_dateSwitch->setFocus();
    // The opening values become the clean snapshot, so closing straight away asks nothing.
    markFormClean();
}

void CReceiptBookDlg::FillItemCombo(ItemTables::List list)
{
    // A table that cannot be read leaves its combo with no items rather than the old ones.
    m_itemCombos[list]->setItems(ItemTables::readItems(list).value_or(QStringList()));
}

void CReceiptBookDlg::fillItemCombos()
{
    for (ItemTables::List list :
         {ItemTables::ReceiptItems, ItemTables::Payees, ItemTables::Companies, ItemTables::Payers,
          ItemTables::PayModules})
        FillItemCombo(list);
}

void CReceiptBookDlg::OpenSettings()
{
    CSettingsDlg settings(m_session, m_settings, this);
    settings.exec();
}

void CReceiptBookDlg::readForm()
{
    m_values.dateSwitch = m_dateSwitch->isChecked();
    ReceiptDesk::Form &form = m_values.form;
    form.date = m_date->date();
    // Every text but the amount is cleaned; the amount stays as typed for TypedAmount to read and
    // report on.
    form.number = TypedText::clean(m_number->text());
    form.payer = TypedText::clean(m_payer->currentText());
    form.items = TypedText::clean(m_items->currentText());
    form.amount = m_amount->text();
    form.payModule = TypedText::clean(m_payModule->currentText());
    form.company = TypedText::clean(m_company->currentText());
    form.payee = TypedText::clean(m_payee->currentText());
    form.remark = TypedText::clean(m_remark->toPlainText());
    // The capitals are read back from their field, so m_values always holds what is on screen.
    m_values.capitals = m_capitals->text();
}

void CReceiptBookDlg::showValues()
{
    // Only what changed is written: rewriting a field would move its caret to the end.
    const ReceiptDesk::Form &form = m_values.form;
    m_dateSwitch->setChecked(m_values.dateSwitch);
    if (m_date->date() != form.date)
        m_date->setDate(form.date);
    showText(m_number, form.number);
    showText(m_payer, form.payer);
    showText(m_items, form.items);
    showText(m_amount, form.amount);
    showText(m_payModule, form.payModule);
    showText(m_capitals, m_values.capitals);
    showText(m_company, form.company);
    showText(m_payee, form.payee);
    if (m_remark->toPlainText() != form.remark)
        m_remark->setPlainText(form.remark);
}

void CReceiptBookDlg::showModifyMode()
{
    // The caption tells a correction of a stored receipt from a new one.
    m_saveButton->setText(m_desk->isCorrecting() ? ModifyCaption : NewCaption);
    // A correction keeps the stored number: what prints is what the ledger holds.
    m_number->setReadOnly(!m_desk->mayChangeLedger() || m_desk->isCorrecting());
}

std::optional<ReceiptDesk::Saved> CReceiptBookDlg::SaveReceipt()
{
    if (!m_saveButton->isEnabled())
        return std::nullopt; // a locked form is for reading only
    readForm();
    // The window keeps painting while the store keeps the save waiting.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReceiptDesk::Saved saved = m_desk->save(m_values.form);
    QApplication::restoreOverrideCursor();
    // Every outcome except Saved ends here with nothing returned. The form keeps what was typed,
    // so the clerk can mend it and save again.
    switch (saved.outcome) {
    case ReceiptDesk::Outcome::EmptyAmount:
        MessageBoxes::warn(this, QStringLiteral("金额没有填写，无收据内容可保存!"));
        return std::nullopt;
    case ReceiptDesk::Outcome::ZeroAmount:
        MessageBoxes::warn(this, QStringLiteral("总金额为0.00，无收据内容可保存!"));
        return std::nullopt;
    case ReceiptDesk::Outcome::AmountNotANumber:
        MessageBoxes::warn(this, QStringLiteral("金额“%1”不是一个数字，请检查金额!")
                                     .arg(m_values.form.amount.trimmed()));
        return std::nullopt;
    case ReceiptDesk::Outcome::AmountTooLarge:
        MessageBoxes::warn(this, QStringLiteral("金额太大，无法保存，请检查金额!"));
        return std::nullopt;
    case ReceiptDesk::Outcome::NumberHeld:
        // The clashing number is shown with who holds it, then selected so typing replaces it.
        MessageBoxes::warn(this, QStringLiteral("收据编号 %1 已被使用（%2），请换一个编号。")
                                     .arg(saved.receipt.number, saved.heldBy));
        m_number->setFocus();
        m_number->selectAll();
        return std::nullopt;
    case ReceiptDesk::Outcome::NotAllowed:
        MessageBoxes::warn(this, QStringLiteral("普通用户不能修改已保存的收据。"));
        return std::nullopt;
    case ReceiptDesk::Outcome::Refused:
        // No message is shown here for Refused; the focus just returns to the list.
        m_list->setFocus();
        return std::nullopt;
    case ReceiptDesk::Outcome::DeletedMeanwhile:
        m_list->setFocus();
        MessageBoxes::warn(this, QStringLiteral("该收据已被删除，修改没有保存。"));
        // The row is gone, so the list is filled again for the range now chosen.
        m_ledger->FillLedger(m_range->currentIndex());
        return std::nullopt;
    case ReceiptDesk::Outcome::Saved:
        break;
    }
    m_list->setFocus();
    showModifyMode();
    // A negative row means there is no row to select.
    if (saved.row >= 0)
        m_list->selectOnly(saved.row);
    return saved;
}

void CReceiptBookDlg::saveAndStartNew(bool print)
{
    // The date is taken from the control before saving, and that date is the one printed.
    const QDate date = m_date->date();
    const std::optional<ReceiptDesk::Saved> saved = SaveReceipt();
    if (!saved)
        return;
    // With the number the store gave.
    if (print &&
        ReceiptPrinter::PrintReceipt(m_settings, ReceiptDesk::printTexts(saved->receipt, date),
                                     m_values.dateSwitch))
        m_desk->recordPrinted({saved->id});
    OnNewReceipt();
    m_ledger->UpdateLedgerSummary();
}

void CReceiptBookDlg::beginNewFromThePayer()
{
    OnNewReceipt();
    m_payer->setFocus(); // a new receipt is typed from its payer on
}

void CReceiptBookDlg::OnNewReceipt()
{
    // The form is read first so that company, payee, payment way and remark carry over as typed.
    // Only date, payer, items, amount and capitals are reset.
    readForm();
    ReceiptDesk::Form &form = m_values.form;
    form.date = QDate::currentDate();
    form.payer.clear();
    form.items.clear();
    form.amount.clear();
    m_values.capitals.clear();
    // A user who may not change the ledger has the form locked by ViewRecord; a new receipt
    // unlocks it.
    if (!m_desk->mayChangeLedger())
        setFormEnabled(true);
    // The desk leaves any correction before the next number is asked for, so the number belongs to
    // a new receipt.
    m_desk->beginNew();
    form.number = m_desk->nextNumber();
    showModifyMode();
    showValues();
    // The carried-over fields become part of the clean snapshot, so they alone never count as
    // unsaved.
    markFormClean();
}

bool CReceiptBookDlg::ViewRecord()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择需要查看的项!"));
        return false;
    }
    // The form is read so openRow can fill m_values.form over what is there.
    readForm();
    switch (m_desk->openRow(row, m_values.form)) {
    case ReceiptDesk::Opened::Unreadable:
        return false; // the store said why
    case ReceiptDesk::Opened::DeletedMeanwhile:
        MessageBoxes::warn(this, QStringLiteral("该收据已被删除。"));
        m_ledger->FillLedger(m_range->currentIndex());
        return false;
    case ReceiptDesk::Opened::Opened:
        break;
    }
    // The capitals are worked out again from the stored amount rather than read from the row.
    m_values.capitals = TypedAmount::read(m_values.form.amount).capitals();
    // For a user who may not change the ledger, an opened receipt is for reading only, and
    // disabling the save button also blocks the save keys through SaveReceipt's check.
    if (!m_desk->mayChangeLedger())
        setFormEnabled(false);
    showModifyMode();
    showValues();
    markFormClean();
    return true;
}

void CReceiptBookDlg::NewFromRecord()
{
    // Reached only from the ledger menu, which appears only when the desk may change the ledger,
    // so ViewRecord has not locked the form.
    if (!ViewRecord())
        return;
    // The row's fields stay as a copy, but the desk leaves correction mode and a fresh number
    // replaces the stored one.
    m_desk->beginNew();
    m_values.form.number = m_desk->nextNumber();
    showModifyMode();
    showValues();
}

// Connected to textEdited, which fires on typing only. showValues writing the amount back does not
// call this again.
void CReceiptBookDlg::OnAmountChanged()
{
    readForm();
    m_values.capitals = TypedAmount::read(m_values.form.amount).capitals();
    showValues();
}

void CReceiptBookDlg::stepAmount(bool up)
{
    readForm();
    const TypedAmount typed = TypedAmount::read(m_values.form.amount);
    if (typed.reading == TypedAmount::Reading::NotANumber ||
        typed.reading == TypedAmount::Reading::TooLarge)
        return; // what the clerk typed stays until they mend it
    // Amounts are in fen, so 100 is one yuan: 1234 fen becomes 1334 up or 1134 down.
    Money::Fen amount = typed.fen;
    if (up)
        amount += 100;
    else if (amount > 100)
        amount -= 100;
    m_values.form.amount = Money::text(amount);
    showValues();
    OnAmountChanged();
}

void CReceiptBookDlg::OnDisplayRangeChanged(int range)
{
    // Connected to activated, so only the clerk's own choice changes the range, not
    // setCurrentIndex at load.
    m_desk->showRange(range);
}

void CReceiptBookDlg::OnLedgerRightClick(const QPoint &globalPosition)
{
    // A user who may not change the ledger gets no menu at all.
    if (!m_desk->mayChangeLedger())
        return;
    QMenu menu(QStringLiteral("右键菜单"), this);
    menu.setObjectName(QStringLiteral("146"));
    const struct {
        const char *id;
        QString text;
        std::function<void()> action;
    } entries[] = {
        {"32779", QStringLiteral("查看详细记录(&T)"), [this] { ViewRecord(); }},
        {"32781", QStringLiteral("以此新建记录(&N)"), [this] { NewFromRecord(); }},
        {"32771", QStringLiteral("删除记录(&D)"), [this] { OnDeleteRecords(); }},
        {"32783", QStringLiteral("作废/还原(&R)"), [this] { OnVoidRestore(); }},
        {"32784", QStringLiteral("打印选中记录(&P)"), [this] { PrintSelectedRecords(); }},
    };
    for (const auto &entry : entries) {
        if (!menu.actions().isEmpty())
            menu.addSeparator();
        QAction *action = menu.addAction(entry.text);
        action->setObjectName(QLatin1String(entry.id));
        // Each action runs a copy of the entry's function, since the table ends with this call.
        connect(action, &QAction::triggered, this, entry.action);
    }
    menu.addSeparator();
    QAction *exportPdf = menu.addAction(QStringLiteral("导出PDF文件(&F)..."));
    exportPdf->setObjectName(QStringLiteral("exportPdf"));
    // Export is offered only with at least one row selected.
    exportPdf->setEnabled(!m_list->selectedRowIndexes().isEmpty());
    connect(exportPdf, &QAction::triggered, this, &CReceiptBookDlg::ExportSelectedToPdf);
    menu.exec(globalPosition);
}

void CReceiptBookDlg::OnDeleteRecords()
{
    const QList<int> selected = m_list->selectedRowIndexes();
    if (selected.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("请选择需要删除的项!"));
        return;
    }
    const bool single = selected.size() == 1;
    if (!confirm(this, single ? QStringLiteral("确定要删除此项交易记录吗?")
                              : QStringLiteral("确定要删除选中的多条交易记录吗?")))
        return;
    // Taken before deleting, so the code can tell whether the deletion ended a correction.
    const bool wasCorrecting = m_desk->isCorrecting();
    if (!m_desk->deleteRows(selected))
        return;
    const int rowCount = m_list->listModel()->rowCount();
    // One deleted row leaves the selection at the same index, or the new last row if it was last:
    // deleting row 4 of 5 leaves 4 rows and selects min(4, 3) = 3. Several deleted rows select the
    // last row.
    m_list->selectOnly(single ? std::min(selected.first(), rowCount - 1) : rowCount - 1);
    m_list->setFocus();
    // If the receipt being corrected was among those deleted, the form becomes a new receipt with
    // the next number and the new-receipt caption.
    if (wasCorrecting && !m_desk->isCorrecting()) {
        m_values.form.number = m_desk->nextNumber();
        m_number->setText(m_values.form.number);
        showModifyMode();
    }
}

void CReceiptBookDlg::OnVoidRestore()
{
    const int row = m_list->firstSelectedRow();
    if (row < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择需要作废或还原的项!"));
        return;
    }
    // Only the first selected row is voided or restored, however many are selected.
    m_desk->toggleVoid(row);
}

PrintTexts CReceiptBookDlg::FillPrintTextsFromForm()
{
    // Reads the controls, so what prints is what is on screen, saved or not.
    readForm();
    return ReceiptDesk::printTexts(m_values.form);
}

void CReceiptBookDlg::printForm()
{
    const PrintTexts texts = FillPrintTextsFromForm();
    ReceiptPrinter::PrintReceipt(m_settings, texts, m_values.dateSwitch);
}

PrintTexts CReceiptBookDlg::FillPrintTextsFromRow(int row) const
{
    QStringList columns;
    // Each column's text is taken as the list shows it, in Ledger's column order.
    for (int column = 0; column < Ledger::ColumnCount; ++column)
        columns << m_list->listModel()->text(row, column);
    return PrintTexts::fromLedgerRow(columns);
}

void CReceiptBookDlg::PrintSelectedRecords()
{
    const QList<int> selected = m_list->selectedRowIndexes();
    ProgressWindow progress(this, QStringLiteral("正在打印选中的收据..."));
    QList<int> sent;
    for (int printed = 0; printed < selected.size(); ++printed) {
        if (!progress.advance(printed, selected.size()))
            break; // each receipt is a job of its own: those sent are printed
        // Rows are printed from the last selected to the first: rows [2, 5, 7] print 7, then 5,
        // then 2.
        const int row = selected[selected.size() - 1 - printed];
        // The date switch from the last readForm applies to every printed row.
        if (ReceiptPrinter::PrintReceipt(m_settings, FillPrintTextsFromRow(row),
                                         m_values.dateSwitch))
            sent << row;
    }
    progress.finish();
    // Only the rows the printer took are marked printed.
    if (!sent.isEmpty())
        m_desk->recordPrintedRows(sent);
}

void CReceiptBookDlg::DrawPreviewPage(QPrinter &printer,
                                      const ReceiptPrinter::PreviewExtras &extras)
{
    // The preview frame calls this to draw its page; each call reads the form afresh.
    const PrintTexts texts = FillPrintTextsFromForm();
    ReceiptPrinter::renderReceipt(printer, m_settings, texts, m_values.dateSwitch, extras);
}

std::unique_ptr<FormUnderlay> CReceiptBookDlg::formUnderPreview()
{
    const StoredSettings &stored = m_settings.values();
    // A print style of 0 or no form picture means no underlay. A picture that fails to load is
    // reported, and the preview goes on without one.
    if (stored.printStyle == 0 || !m_settings.formPicture().isSet())
        return nullptr;
    QString problem;
    auto form = FormUnderlay::load(m_settings.formPicture(), m_settings.programFolder(),
                                   PaperFormats::nominalSizeMm(stored), &problem);
    if (!form)
        MessageBoxes::warn(this, problem, QStringLiteral("表单底图"));
    return form;
}

void CReceiptBookDlg::OpenPrintPreview()
{
    std::unique_ptr<QPrinter> printer = ReceiptPrinter::AcquirePrinterSettings(m_settings);
    if (!printer) {
        MessageBoxes::ask(this, {QStringLiteral("GetPrinterDevice called failed\n"), QString(),
                                 QMessageBox::NoIcon});
        MessageBoxes::ask(this, {ReceiptPrinter::NoPrinterMessage, QString(), QMessageBox::NoIcon});
        return;
    }
    ReceiptPrinter::PreparePrinterPaper(*printer, m_settings.values());
    // The frame owns the printer from here on. It is a child of this window and draws through
    // DrawPreviewPage, and this window hides while the frame is shown.
    auto *frame = new CMainFrame(
        std::move(printer),
        [this](QPrinter &target, const ReceiptPrinter::PreviewExtras &extras) {
            DrawPreviewPage(target, extras);
        },
        this, m_settings, formUnderPreview());
    connect(frame, &CMainFrame::pdfExportRequested, this,
            [this, frame] { ExportFormToPdf(frame); });
    frame->showMaximized();
    hide();
}

void CReceiptBookDlg::ExportFormToPdf(QWidget *parent)
{
    const PrintTexts texts = FillPrintTextsFromForm();
    writePdf(parent, QStringLiteral("收据%1.pdf").arg(texts.number),
             m_settings.values().title + QLatin1Char(' ') + texts.number, 1, [texts](int) {
                 return ReceiptPdf::Page{texts, false};
             });
}

void CReceiptBookDlg::ExportSelectedToPdf()
{
    const QList<int> rows = m_list->selectedRowIndexes();
    if (rows.isEmpty())
        return;
    const SortableRows &list = *m_list->listModel();
    const QString first = list.text(rows.first(), Ledger::Number);
    const QString last = list.text(rows.last(), Ledger::Number);
    // One receipt is named as the preview names it; several by their first and last numbers.
    const QString numbers = rows.size() == 1 ? first : QStringLiteral("%1-%2").arg(first, last);
    const bool written = writePdf(this, QStringLiteral("收据%1.pdf").arg(numbers),
                                  m_settings.values().title + QLatin1Char(' ') + numbers,
                                  int(rows.size()), [this, &rows, &list](int index) {
                                      const int row = rows[index];
                                      // A page is marked voided when the row's status column shows
                                      // the voided text.
                                      return ReceiptPdf::Page{FillPrintTextsFromRow(row),
                                                              list.text(row, Ledger::Status) ==
                                                                  ReceiptStatus::VoidedText};
                                  });
    // The rows count as printed only when the file was written.
    if (written)
        m_desk->recordPrintedRows(rows);
}

bool CReceiptBookDlg::writePdf(QWidget *parent, const QString &suggestedName, const QString &title,
                               int pages, const ReceiptPdf::PageSource &pageAt)
{
    return PdfFiles::chooseAndWrite(
        parent, suggestedName, [&](const QString &path, WorkProgress &progress) {
            // The date switch is the one last read from the form.
            return ReceiptPdf::writeReceipts(path, m_settings, title, pages, pageAt,
                                             m_values.dateSwitch, progress);
        });
}

void CReceiptBookDlg::setFormEnabled(bool enabled)
{
    // The number and the date switch are not in this list: showModifyMode sets the number
    // read-only on its own terms.
    for (QWidget *control : QList<QWidget *>{m_payer, m_date, m_saveButton, m_items, m_amount,
                                             m_payModule, m_remark, m_company, m_payee})
        control->setEnabled(enabled);
}

bool CReceiptBookDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The remark entered from the keyboard is selected, so that typing replaces the last one.
    if (watched == m_remark && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
            m_remark->selectAll();
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter on a ledger row opens it as a double-click does (read-only for an ordinary
            // user).
            if (watched == m_list)
                ViewRecord();
            else
                focusNextChild();
            // The Enter press is consumed, so it never reaches the control itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CReceiptBookDlg::reject()
{
    // Closing, including Escape and the title-bar button, comes here. It asks only when the form
    // differs from the clean snapshot, and anything but Yes keeps the window open.
    if (hasUnsavedInput() && MessageBoxes::ask(this, {QStringLiteral("收据尚未保存，确定退出吗？"),
                                                      QStringLiteral("确认"), QMessageBox::Question,
                                                      QMessageBox::Yes | QMessageBox::No,
                                                      QMessageBox::No}) != QMessageBox::Yes)
        return;
    QDialog::reject();
}

void CReceiptBookDlg::markFormClean()
{
    readForm();
    // The whole of m_values is copied, but hasUnsavedInput compares only some of its fields.
    m_cleanValues = m_values;
}

bool CReceiptBookDlg::hasUnsavedInput()
{
    readForm();
    const ReceiptDesk::Form &now = m_values.form;
    const ReceiptDesk::Form &clean = m_cleanValues.form;
    // Date, number, capitals and the date switch are not compared, so a change to those alone
    // closes without asking.
    return now.payer != clean.payer || now.items != clean.items || now.amount != clean.amount ||
           now.payModule != clean.payModule || now.company != clean.company ||
           now.payee != clean.payee || now.remark != clean.remark;
}

void CReceiptBookDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The clerk works from the keyboard: the focus mark shows from the first moment.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setAttribute(Qt::WA_KeyboardFocusChange);
            update();
        },
        Qt::QueuedConnection);
}

void CReceiptBookDlg::wheelEvent(QWheelEvent *event)
{
    // The window receives the wheel only when the widget under the pointer did not use it. A
    // positive y means the wheel turned away from the clerk and steps up.
    const int distance = event->angleDelta().y();
    if (distance != 0) {
        // The date steps whenever it is enabled, wherever the focus is. The amount steps only
        // while it has the focus, so one notch can move both.
        if (m_date->isEnabled())
            m_date->stepBy(distance > 0 ? 1 : -1);
        if (focusWidget() == m_amount)
            stepAmount(distance > 0);
    }
    QDialog::wheelEvent(event);
}
