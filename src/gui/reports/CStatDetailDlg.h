#pragma once

#include "core/store/StoreConnection.h"

#include "core/lists/SortListModel.h"
#include <QDialog>

class CSortListCtrl;

// The receipts behind one row of the statistics: it runs the statement it is given and lists
// the rows; nothing is written.
class CStatDetailDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CStatDetailDlg(const BoundStatement &statement, QWidget *parent = nullptr);

    CSortListCtrl *list() const { return m_list; }

private:
    void fill(const BoundStatement &statement);
    void fitTexts();

    SortListModel *m_rows = new SortListModel;
    CSortListCtrl *m_list;
};
