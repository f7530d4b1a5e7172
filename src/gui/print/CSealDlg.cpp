/*
 * Shows the stored seal bitmap, lets the user replace it with another BMP file, and keeps whether
 * the seal prints and at which x and y. Import asks for a file, confirms that the old picture will
 * be lost, checks that the file reads as BMP, copies it over the seal path and reloads the frame.
 * The position fields are enabled only while the print box is checked. Save hands the cleaned
 * positions and the box to the settings store.
 */
#include "CSealDlg.h"

#include "core/base/TextNumber.h"
#include "core/base/TypedText.h"
#include "core/settings/SettingsStore.h"
#include "core/settings/StoredSettings.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSaveFile>

namespace
{

// The frame's size in pixels while no seal picture is loaded.
const QSize EmptyFrame(48, 48);

QLineEdit *positionEdit(QWidget *parent, const char *id, int value)
{
    // Example: "abc" or "-5" cannot be typed and "120" can. An empty field is still accepted by
    // the validator and is passed on as it is.
    auto *edit = numbered(new QLineEdit(QString::asprintf("%d", value), parent), id);
    // Positions are whole numbers: anything but digits is not taken.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// The old picture stays whole until the new one is written completely.
void replaceSealFile(const QString &source, const QString &sealPath)
{
    // When the chosen file cannot be opened, the function returns and the seal file stays as it
    // was.
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        return;
    QSaveFile output(sealPath);
    // QSaveFile writes to a temporary file, and commit replaces the target only when it succeeds.
    // Without a commit the temporary file is discarded, so a failed write leaves the old seal in
    // place.
    if (output.open(QIODevice::WriteOnly) && output.write(input.readAll()) >= 0)
        output.commit();
}

} // namespace

CSealDlg::CSealDlg(SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_frame(numbered(new QLabel(this), "1090")),
      m_printSeal(numbered(new QCheckBox(QStringLiteral("打印图标"), this), "1089")),
      m_x(positionEdit(this, "1037", m_settings.values().sealX)),
      m_y(positionEdit(this, "1038", m_settings.values().sealY))
{
    setWindowTitle(QStringLiteral("设置打印图标"));
    m_frame->setFrameShape(QFrame::Box);
    m_frame->setStyleSheet(QStringLiteral("QLabel { border: 1px solid black; }"));
    m_frame->setScaledContents(true);
    // Without a picture the frame keeps this fixed box; LoadSealPicture resizes it once a bitmap
    // loads.
    m_frame->setFixedSize(EmptyFrame);
    m_printSeal->setChecked(m_settings.values().printSeal);
    // clicked fires on user clicks but not on setChecked, so the starting state is applied by the
    // explicit enablePositions call at the end of the constructor.
    connect(m_printSeal, &QCheckBox::clicked, this, &CSealDlg::enablePositions);
    auto *import = numbered(new CHoverButton(QStringLiteral("导入图标(&G)"), this), "1");
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "3");
    // Enter saves; the file chooser opens only when asked for.
    import->setAutoDefault(false);
    saveButton->setDefault(true);
    connect(import, &QPushButton::clicked, this, &CSealDlg::ImportSealPicture);
    connect(saveButton, &QPushButton::clicked, this, &CSealDlg::save);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_frame, 0, 0, 4, 1, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_printSeal, 0, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("横向位置"), this), 1, 1);
    layout->addWidget(m_x, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("纵向位置"), this), 2, 1);
    layout->addWidget(m_y, 2, 2);
    layout->addWidget(new QLabel(QStringLiteral("建议图片尺寸为120×120像素"), this), 4, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("导入图片的格式必须是bmp位图格式"), this), 5, 0, 1,
                      3);
    layout->addWidget(import, 6, 1);
    layout->addWidget(saveButton, 6, 2);
    enablePositions();
    LoadSealPicture();
}

void CSealDlg::enablePositions()
{
    m_x->setEnabled(m_printSeal->isChecked());
    m_y->setEnabled(m_printSeal->isChecked());
}

void CSealDlg::LoadSealPicture()
{
    // Only BMP is tried; a missing or unreadable file leaves the frame as it was.
    const QImage picture(m_settings.sealPath(), "BMP");
    if (picture.isNull())
        return;
    // The frame shows the picture at two fifths of its size, using integer division. A 120×120
    // bitmap gives a 48×48 frame, the same size as the empty frame.
    m_frame->setFixedSize((2 * picture.width()) / 5, (2 * picture.height()) / 5);
    m_frame->setPixmap(QPixmap::fromImage(picture));
}

void CSealDlg::ImportSealPicture()
{
    const QString chosen = Choosers::chooseOpenFile(this, QStringLiteral("导入印章图片"),
                                                    QStringLiteral("位图文件(.bmp) (*.bmp)"));
    if (chosen.isEmpty())
        return;
    // No is the default button, so pressing Enter keeps the old seal.
    if (MessageBoxes::ask(this, {QStringLiteral("导入后，原印章无法恢复，确定要执行此操作？"),
                                 QStringLiteral("注意"), QMessageBox::Warning,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) !=
        QMessageBox::Yes)
        return;
    // The format check comes after the confirmation, and a file that does not load as BMP is
    // refused before anything is copied.
    if (QImage(chosen, "BMP").isNull()) {
        MessageBoxes::ask(this, {QStringLiteral("此图片不具备bmp位图属性，操作失败！"),
                                 QStringLiteral("错误"), QMessageBox::Critical});
        return;
    }
    // The file at the seal path gets the chosen file's bytes as they are. The frame then reloads
    // from the seal path, so after a failed copy it still shows the old seal.
    replaceSealFile(chosen, m_settings.sealPath());
    LoadSealPicture();
}

void CSealDlg::save()
{
    // The store receives text, so any range checks on the positions are made there. If it refuses,
    // no success message is shown.
    if (!m_settings.setSeal(TypedText::clean(m_x->text()), TypedText::clean(m_y->text()),
                            m_printSeal->isChecked()))
        return;
    MessageBoxes::ask(this, {QStringLiteral("保存成功！"), QString(), QMessageBox::NoIcon});
}
