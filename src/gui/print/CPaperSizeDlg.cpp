/*
 * Edits the custom paper's width and height in millimetres. The fields start from the stored
 * settings. Save hands their cleaned text to the settings store, which decides whether to take it,
 * and Exit rejects the dialog without saving.
 */
#include "CPaperSizeDlg.h"

#include "core/base/TextNumber.h"
#include "core/base/TypedText.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/StoredSettings.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CPaperSizeDlg::CPaperSizeDlg(SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings),
      m_width(numbered(
          new QLineEdit(QString::asprintf("%d", m_settings.values().paperWidthMm), this), "1037")),
      m_height(numbered(
          new QLineEdit(QString::asprintf("%d", m_settings.values().paperHeightMm), this), "1038"))
{
    setWindowTitle(QStringLiteral("自定义纸张大小"));
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "1");
    auto *quit = numbered(new CHoverButton(QStringLiteral("退出(&X)"), this), "2");
    connect(saveButton, &QPushButton::clicked, this, &CPaperSizeDlg::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QGridLayout(this);
    // The letters the labels show are access keys to their fields.
    auto *widthLabel = new QLabel(QStringLiteral("宽度(&W)："), this);
    // Each label is the buddy of its field, so Alt with the label's underlined letter moves focus
    // into that field.
    widthLabel->setBuddy(m_width);
    auto *heightLabel = new QLabel(QStringLiteral("高度(&H)："), this);
    heightLabel->setBuddy(m_height);
    layout->addWidget(widthLabel, 0, 0);
    layout->addWidget(m_width, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("(mm)"), this), 0, 2);
    layout->addWidget(heightLabel, 1, 0);
    layout->addWidget(m_height, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("(mm)"), this), 1, 2);
    layout->addWidget(saveButton, 2, 1);
    layout->addWidget(quit, 2, 2);
}

void CPaperSizeDlg::save()
{
    // The store gets cleaned text, not numbers, so parsing and range checks happen there. When it
    // refuses, no success message is shown and the dialog stays open.
    if (!m_settings.setCustomPaper(TypedText::clean(m_width->text()),
                                   TypedText::clean(m_height->text())))
        return;
    // Saving does not close the dialog; the user leaves it with Exit.
    MessageBoxes::ask(
        this, {QStringLiteral("保存成功！"), QStringLiteral("恭喜"), QMessageBox::Information});
}
