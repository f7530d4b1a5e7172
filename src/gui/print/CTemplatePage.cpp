/*
 * Builds the print settings page and saves it through the settings store. Offsets, margins and
 * overprint start from the stored settings, while title, bottom remark and paper index are read
 * from the first row of the USER_SET table. Buttons open the font, seal, paper size, printer and
 * form picture dialogs as modal dialogs that share the same store, and print the calibration page
 * or write it to a PDF. Save checks the remark's byte length, then passes every field to the store
 * as cleaned text.
 */
#include "CTemplatePage.h"

#include "CFontSetDlg.h"
#include "CFormPictureDlg.h"
#include "CPaperSizeDlg.h"
#include "CPrinterSelectDlg.h"
#include "CSealDlg.h"
#include "PdfFiles.h"
#include "core/base/Gbk.h"
#include "core/base/TextNumber.h"
#include "core/base/TypedText.h"
#include "core/drawing/CalibrationPage.h"
#include "core/drawing/PaperFormats.h"
#include "core/drawing/ReceiptPdf.h"
#include "core/drawing/ReceiptPrinter.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/StoredSettings.h"
#include "core/store/StoreConnection.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// The bottom remark is limited to 254 bytes in the system code page.
constexpr int BottomRemarkBytes = 254;

// The field holds the stored integer as decimal text. No validator is set, so signs and other
// characters can be typed, and the store decides what it accepts.
QLineEdit *numberEdit(QWidget *parent, const char *id, int value)
{
    return numbered(new QLineEdit(QString::asprintf("%d", value), parent), id);
}

} // namespace

CTemplatePage::CTemplatePage(SettingsStore &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_title(numbered(new QLineEdit(this), "1037")),
      m_overprint(numbered(new QCheckBox(QStringLiteral("套打模式"), this), "1067")),
      m_offsetX(numberEdit(this, "1004", m_settings.values().offsetX)),
      m_offsetY(numberEdit(this, "1003", m_settings.values().offsetY)),
      m_marginX(numberEdit(this, "1006", m_settings.values().marginX)),
      m_marginY(numberEdit(this, "1005", m_settings.values().marginY)),
      m_bottomRemark(numbered(new QLineEdit(this), "1007")),
      m_paper(numbered(new QComboBox(this), "1002"))
{
    fillBackground(this, QColor(252, 252, 252));
    setFocusProxy(m_title); // the page opens on its title
    // The remark is hidden but is still filled and saved. The paper combo is hidden and disabled,
    // and save uses m_paperIndex rather than the combo's choice, so both stored values survive a
    // save.
    m_bottomRemark->hide();
    m_paper->addItems(PaperFormats::labels());
    m_paper->setEnabled(false);
    m_paper->hide();
    // Any nonzero printStyle counts as overprint. Save passes only the checkbox's bool, not the
    // stored number.
    m_overprint->setChecked(m_settings.values().printStyle != 0);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("收据标题："), this), 0, 0);
    layout->addWidget(m_title, 0, 1, 1, 4);
    layout->addWidget(m_overprint, 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("打印偏差："), this), 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("左右"), this), 2, 1);
    layout->addWidget(m_offsetX, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("上下"), this), 2, 3);
    layout->addWidget(m_offsetY, 2, 4);
    layout->addWidget(new QLabel(QStringLiteral("[负数向左/上，正数向右/下]"), this), 3, 1, 1, 4);
    layout->addWidget(new QLabel(QStringLiteral("纸张边距："), this), 4, 0);
    layout->addWidget(new QLabel(QStringLiteral("左右"), this), 4, 1);
    layout->addWidget(m_marginX, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("上下"), this), 4, 3);
    layout->addWidget(m_marginY, 4, 4);
    layout->addWidget(new QLabel(QStringLiteral("[负数变小，正数变大]"), this), 5, 1, 1, 4);

    // Each entry pairs a button id and label with one openDialog instantiation. The loop places
    // the buttons left to right in row 7, columns 0 to 3, which leaves column 4 for Save.
    const struct {
        const char *id;
        QString text;
        void (CTemplatePage::*open)();
    } buttons[] = {
        {"1071", QStringLiteral("字体(&F)..."), &CTemplatePage::openDialog<CFontSetDlg>},
        {"1072", QStringLiteral("设置图标(&F)..."), &CTemplatePage::openDialog<CSealDlg>},
        {"1066", QStringLiteral("自定义纸张(&Z)..."), &CTemplatePage::openDialog<CPaperSizeDlg>},
        {"1069", QStringLiteral("选择打印机(&P)..."),
         &CTemplatePage::openDialog<CPrinterSelectDlg>},
    };
    int column = 0;
    for (const auto &entry : buttons) {
        auto *button = numbered(new CHoverButton(entry.text, this), entry.id);
        connect(button, &QPushButton::clicked, this, entry.open);
        layout->addWidget(button, 7, column++);
    }
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "6");
    connect(saveButton, &QPushButton::clicked, this, &CTemplatePage::save);
    layout->addWidget(saveButton, 7, 4);
    auto *printCalibration =
        numbered(new CHoverButton(QStringLiteral("打印校准页(&T)"), this), "printCalibration");
    auto *calibrationPdf =
        numbered(new CHoverButton(QStringLiteral("校准页导出PDF(&U)..."), this), "calibrationPdf");
    // The calibration page is printed from the settings store, not from the unsaved fields on this
    // page.
    connect(printCalibration, &QPushButton::clicked, this,
            [this] { ReceiptPrinter::PrintCalibrationPage(m_settings); });
    connect(calibrationPdf, &QPushButton::clicked, this, &CTemplatePage::exportCalibrationPage);
    layout->addWidget(printCalibration, 8, 0, 1, 2);
    layout->addWidget(calibrationPdf, 8, 2, 1, 2);
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    layout->addWidget(separator, 9, 0, 1, 5);
    // The picture of a pre-printed form under the preview.
    auto *formPicture =
        numbered(new CHoverButton(QStringLiteral("表单底图(&B)..."), this), "formPicture");
    connect(formPicture, &QPushButton::clicked, this, &CTemplatePage::openDialog<CFormPictureDlg>);
    layout->addWidget(formPicture, 10, 0, 1, 2);
    // Row 6 is empty and takes the spare height, which pushes the button rows to the bottom.
    layout->setRowStretch(6, 1);
    // The stored texts are loaded after the widgets exist, and focus then goes to the title.
    loadStoredTexts();
    m_title->setFocus();
}

void CTemplatePage::exportCalibrationPage()
{
    // The suggested file name is the calibration page's title followed by .pdf, and the page is
    // written from the settings store.
    PdfFiles::chooseAndWrite(this, CalibrationPage::Title + QStringLiteral(".pdf"),
                             [this](const QString &path, WorkProgress &) {
                                 return ReceiptPdf::writeCalibrationPage(path, m_settings);
                             });
}

template <typename Dialog> void CTemplatePage::openDialog()
{
    // The dialog lives on the stack, and exec blocks until it closes. The dialogs save through the
    // shared store themselves, and this page's fields are not reloaded afterwards.
    Dialog dialog(m_settings, this);
    dialog.exec();
}

void CTemplatePage::loadStoredTexts()
{
    // The combo starts with no choice, so a failed open or an empty table leaves nothing selected
    // and m_paperIndex stays -1.
    m_paper->setCurrentIndex(-1);
    StoreConnection store;
    if (!store.isOpen())
        return;
    // Only the first row is read. The title, remark and paper index are taken by column position
    // 5, 6 and 7, so a change in the table's column order would shift them.
    StoreCursor row = store.query(QStringLiteral("select * from USER_SET"));
    if (!row.next())
        return;
    m_title->setText(row.text(5));
    m_bottomRemark->setText(row.text(6));
    // The index is kept as read even when it is out of range, and the combo shows it only when it
    // is below the item count. Example: a stored 9 with five labels keeps 9 for saving and leaves
    // the combo empty.
    m_paperIndex = TextNumber::toInt(row.text(7));
    m_paper->setCurrentIndex(m_paperIndex < m_paper->count() ? m_paperIndex : -1);
}

void CTemplatePage::save()
{
    const QString title = TypedText::clean(m_title->text());
    const QString bottomRemark = TypedText::clean(m_bottomRemark->text());
    // The limit counts bytes in GBK, where a Chinese character takes two bytes, so 254 bytes is
    // the 127 characters the message names. ASCII characters count one byte each.
    if (Gbk::byteCount(bottomRemark) > BottomRemarkBytes) {
        MessageBoxes::ask(this, {QStringLiteral("收据最下方的备注不可多于127个字！"),
                                 QStringLiteral("注意"), QMessageBox::Warning});
        return;
    }
    // The numeric fields go to the store as cleaned text, and the store parses them. It may refuse
    // them, and no success message appears then.
    if (!m_settings.setPrintLayout(
            {title, bottomRemark, m_paperIndex, TypedText::clean(m_offsetX->text()),
             TypedText::clean(m_offsetY->text()), m_overprint->isChecked(),
             TypedText::clean(m_marginX->text()), TypedText::clean(m_marginY->text())}))
        return;
    tellSaved(this);
}

void CTemplatePage::tellSaved(QWidget *parent)
{
    MessageBoxes::ask(
        parent, {QStringLiteral("保存成功！"), QStringLiteral("恭喜"), QMessageBox::Information});
}
