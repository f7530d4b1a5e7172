#pragma once

#include "core/reports/ExportFilters.h"

#include <QFileDialog>

// The save chooser of the backup: its types from a type list, the suggested name, and the
// extension of the name following the type the user picks.
class CFileExportDialog : public QFileDialog
{
    Q_OBJECT
public:
    CFileExportDialog(const QString &title, const QString &typeList, const QString &fileName,
                      QWidget *parent = nullptr);

    int typeIndex() const { return m_typeIndex; }

private:
    void typeChosen(const QString &filter);

    ExportFilters m_filters;
    int m_typeIndex;
};
