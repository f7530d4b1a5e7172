/*
 * Sets up a save dialog whose name filters come from ExportFilters. It keeps the extension of the
 * typed file name in step with the filter the user picks.
 */
#include "CFileExportDialog.h"

#include <QLineEdit>

CFileExportDialog::CFileExportDialog(const QString &title, const QString &typeList,
                                     const QString &fileName, QWidget *parent)
    : QFileDialog(parent, title), m_filters(typeList, fileName), m_typeIndex(m_filters.typeIndex())
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontUseNativeDialog, false);
    QStringList filters;
    for (const ExportFilters::Entry &entry : m_filters.entries())
        filters << QStringLiteral("%1 (%2)").arg(entry.description, entry.pattern);
    setNameFilters(filters);
    // m_typeIndex counts from 1, so type 1 selects the first filter. value() gives an empty string
    // for an index out of range.
    if (!filters.isEmpty())
        selectNameFilter(filters.value(m_typeIndex - 1));
    selectFile(m_filters.fileName());
    connect(this, &QFileDialog::filterSelected, this, &CFileExportDialog::typeChosen);
}

void CFileExportDialog::typeChosen(const QString &filter)
{
    // Converts the filter's position back to the 1-based index. A filter not in the list gives 0.
    m_typeIndex = int(nameFilters().indexOf(filter)) + 1;
    // The file-name field is found by its object name. If no such child exists, the typed name is
    // left unchanged.
    auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (name)
        name->setText(m_filters.nameForType(name->text(), m_typeIndex));
}
