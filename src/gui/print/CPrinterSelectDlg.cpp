/*
 * Lists the system's printers by name, sorted, and preselects the one the settings name, falling
 * back to the system default printer. Save stores the shown name through the settings store, and
 * Exit rejects the dialog without saving.
 */
#include "CPrinterSelectDlg.h"

#include "core/drawing/Printers.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/StoredSettings.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

CPrinterSelectDlg::CPrinterSelectDlg(SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_printers(numbered(new QComboBox(this), "1002"))
{
    setWindowTitle(QStringLiteral("选择打印机设备"));
    QStringList names = QPrinterInfo::availablePrinterNames();
    // The list is sorted before any lookup, so the indexes found below refer to the sorted order
    // the combo box shows.
    names.sort();
    m_printers->addItems(names);
    // chosenPrinter is given the stored name. When its result is not among the listed names, the
    // default printer's name is tried next.
    int selected = names.indexOf(Printers::chosenPrinter(m_settings.values().printerName));
    if (selected < 0)
        selected = names.indexOf(Printers::defaultPrinterName());
    // If neither name is listed, selected stays -1 and the combo box shows no selection, so Save
    // would pass an empty name.
    m_printers->setCurrentIndex(selected);

    auto *group = new QGroupBox(QStringLiteral("选择要使用的打印机设备"), this);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_printers);
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "1");
    auto *quit = numbered(new CHoverButton(QStringLiteral("退出(&X)"), this), "2");
    connect(saveButton, &QPushButton::clicked, this, &CPrinterSelectDlg::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void CPrinterSelectDlg::save()
{
    // The store may refuse the name; no success message appears then.
    if (!m_settings.setPrinterName(m_printers->currentText()))
        return;
    MessageBoxes::ask(this, {QStringLiteral("打印机保存成功！"), QStringLiteral("提示"),
                             QMessageBox::Information});
}
