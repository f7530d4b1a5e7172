/*
 * Lets the user edit one item list at a time. The category combo picks the list, and fillList
 * reloads its entries from ItemTables into numbered rows. The text field holds the entry being
 * added, or the new text for the selected one. Add, modify and remove write through ItemTables,
 * refill the list from storage and announce the change through the SettingsStore. Then they put
 * the selection back near where it was.
 */
#include "CItemsPage.h"

#include "core/base/TypedText.h"
#include "core/settings/SettingsStore.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/CTipComboBox.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/controls/SingleParagraphEdit.h"
#include "gui/reports/CSortListCtrl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Column positions in the row model: the 1-based sequence number, then the entry text.
enum Column { Number, Text };

} // namespace

CItemsPage::CItemsPage(SettingsStore &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_category(numbered(new CTipComboBox(this), "1045")),
      m_items(numbered(new CSortListCtrl(m_rows, this), "1036")),
      m_text(numbered(new SingleParagraphEdit(this), "1046"))
{
    fillBackground(this, QColor(252, 252, 252));
    // Combo index i stands for ItemTables::List(i); categoryChanged relies on this when it casts
    // the index back.
    for (int list = 0; list < ItemTables::ListCount; ++list)
        m_category->addItem(ItemTables::category(ItemTables::List(list)).name);
    connect(m_category, &QComboBox::currentIndexChanged, this, &CItemsPage::categoryChanged);
    m_items->setRowHeight(15);
    m_items->setColumns({{QStringLiteral("序号"), 40}, {ItemTables::category(m_list).name, 145}});
    connect(m_items, &QAbstractItemView::clicked, this, &CItemsPage::rowClicked);
    // The arrows pick an entry as a click does.
    connect(m_items->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_text->setPlainText(m_rows->text(current.row(), Text));
            });

    auto *addButton = numbered(new CHoverButton(QStringLiteral("添加(&A)..."), this), "1011");
    auto *modifyButton = numbered(new CHoverButton(QStringLiteral("修改(&M)..."), this), "1012");
    auto *deleteButton = numbered(new CHoverButton(QStringLiteral("删除(&D)"), this), "7");
    connect(addButton, &QPushButton::clicked, this, &CItemsPage::add);
    connect(modifyButton, &QPushButton::clicked, this, &CItemsPage::modify);
    connect(deleteButton, &QPushButton::clicked, this, &CItemsPage::remove);

    auto *group = new QGroupBox(QStringLiteral("选择类别"), this);
    (new QVBoxLayout(group))->addWidget(m_category);
    auto *layout = new QGridLayout(this);
    layout->addWidget(group, 0, 0);
    layout->addWidget(m_items, 1, 0, 4, 1);
    layout->addWidget(m_text, 0, 1);
    layout->addWidget(addButton, 1, 1);
    layout->addWidget(modifyButton, 2, 1);
    layout->addWidget(deleteButton, 3, 1);
    layout->setRowStretch(4, 1);
    fillList();
    // The page opens on the text field, whoever gives it the focus.
    setFocusProxy(m_text);
    m_text->setFocus();
}

void CItemsPage::categoryChanged(int index)
{
    m_list = ItemTables::List(index);
    fillList();
    m_items->setColumns({{QStringLiteral("序号"), 40}, {ItemTables::category(m_list).name, 145}});
}

void CItemsPage::fillList()
{
    // A list that cannot be read is shown as empty, not reported as an error.
    const QStringList items = ItemTables::readItems(m_list).value_or(QStringList());
    std::vector<QStringList> rows;
    for (const QString &item : items) {
        const int index = int(rows.size());
        // Numbers are positions counted from 1, not stored ids, so the entries after a deleted one
        // are renumbered on the next fill.
        rows.push_back({QString::number(index + 1), item});
    }
    m_rows->setRows(std::move(rows));
}

// The duplicate check compares exact text against the rows as shown, so it is only as current as
// the last fillList.
bool CItemsPage::isShown(const QString &text) const
{
    const SortListModel *rows = m_rows;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rows->text(row, Text) == text)
            return true;
    }
    return false;
}

void CItemsPage::rowClicked()
{
    const int row = m_items->firstSelectedRow();
    m_text->setPlainText(row < 0 ? QString() : m_rows->text(row, Text));
}

void CItemsPage::changed()
{
    m_settings.announceItemsChanged(m_list);
}

// Clamps to the last row. For example, deleting row 4 of 5 leaves 4 rows, and min(4, 3) selects
// row 3, the new last. On an empty list it passes -1.
void CItemsPage::selectAfterChange(int row)
{
    m_items->setFocus();
    m_items->selectOnly(std::min(row, m_rows->rowCount() - 1));
}

void CItemsPage::add()
{
    // The text is cleaned before both checks, so the emptiness and duplicate tests see the cleaned
    // form.
    const QString text = TypedText::clean(m_text->toPlainText());
    if (text.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("名目不能为空!"));
    } else if (isShown(text)) {
        MessageBoxes::warn(this, QStringLiteral("此项已存在!"));
    } else if (ItemTables::addItem(m_list, text)) {
        fillList();
        changed();
    }
    // This is reached on every branch, warnings included, so the focus always goes to the last row
    // of the list.
    selectAfterChange(m_rows->rowCount() - 1);
}

void CItemsPage::modify()
{
    const int row = m_items->firstSelectedRow();
    if (row < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择需要修改的项!"));
        return;
    }
    const QString oldText = m_rows->text(row, Text);
    const QString newText = TypedText::clean(m_text->toPlainText());
    // An empty text warns and still reselects the row. A duplicate, or a change that ItemTables
    // refuses, returns without moving the selection.
    if (newText.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("名目不能为空!"));
    } else if (isShown(newText)) {
        MessageBoxes::warn(this, QStringLiteral("此项已存在!"));
        return;
    } else if (ItemTables::changeItem(m_list, oldText, newText)) {
        fillList();
        changed();
    } else {
        return;
    }
    selectAfterChange(row);
}

void CItemsPage::remove()
{
    const int row = m_items->firstSelectedRow();
    if (row < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择需要删除的项!"));
        return;
    }
    const QString text = m_rows->text(row, Text);
    // Cancel is the default button, so pressing Enter does not delete.
    const bool confirmed =
        MessageBoxes::ask(this, {QStringLiteral("确定要删除<%1>记录吗?").arg(text),
                                 QStringLiteral("确认"), QMessageBox::NoIcon,
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel}) ==
        QMessageBox::Ok;
    // A declined or failed delete leaves the list unchanged, and the same row is still reselected.
    if (confirmed && ItemTables::deleteItem(m_list, text)) {
        fillList();
        changed();
    }
    selectAfterChange(row);
}
