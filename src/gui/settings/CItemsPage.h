#pragma once

#include "core/settings/ItemTables.h"

class SettingsStore;

#include "core/lists/SortListModel.h"
#include <QWidget>

class CSortListCtrl;
class QComboBox;
class QPlainTextEdit;

// The item lists page: one list at a time, chosen by category; add, change and delete entries.
// Every change marks its list so that the main window reloads that combo box.
class CItemsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CItemsPage(SettingsStore &settings, QWidget *parent = nullptr);

    void add();
    void modify();
    void remove();

private:
    SettingsStore &m_settings;
    void categoryChanged(int index);
    void fillList();
    bool isShown(const QString &text) const;
    void rowClicked();
    void selectAfterChange(int row);
    void changed();

    ItemTables::List m_list = ItemTables::ReceiptItems;
    QComboBox *m_category;
    SortListModel *m_rows = new SortListModel;
    CSortListCtrl *m_items;
    QPlainTextEdit *m_text;
};
