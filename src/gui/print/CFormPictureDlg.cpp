/*
 * Calibrates a picture of the printed form against the paper. The user picks a picture and clicks
 * two marks on it in FormMarkView; each click fills the picture columns of that mark's fields. The
 * user then types the marks' paper positions in millimetres. Whenever the marks change, the typed
 * values are read back into FormMarks, and a FormFit for the configured paper size shows scale,
 * resolution and rotation, or its problem. Save stores the picture and marks through SettingsStore
 * only when a picture is shown, all eight fields parse and the fit holds; clear removes the stored
 * picture.
 */
#include "CFormPictureDlg.h"

#include "FormMarkView.h"
#include "core/drawing/FormFit.h"
#include "core/drawing/PaperFormats.h"
#include "core/settings/SettingsStore.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QDoubleValidator>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

const QSize ViewArea(640, 480);
const QString Caption = QStringLiteral("表单底图");

// Two decimals with a point: 3.14159 becomes 3.14, which the fields' validators and typedMarks
// both accept.
QString numberText(double value)
{
    return QString::number(value, 'f', 2);
}

} // namespace

// The view's click callback goes to markClicked.
CFormPictureDlg::CFormPictureDlg(SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings),
      m_view(new FormMarkView(
          ViewArea, [this](const QPointF &point) { markClicked(point); }, this)),
      m_file(new QLabel(this)), m_nextClick(new QLabel(this)), m_fit(new QLabel(this))
{
    setWindowTitle(Caption);
    m_view->setObjectName(QStringLiteral("formView"));
    auto *layout = new QGridLayout(this);
    auto *choose = numbered(new CHoverButton(QStringLiteral("选择图片(&O)..."), this), "choose");
    connect(choose, &QPushButton::clicked, this, &CFormPictureDlg::choosePicture);
    layout->addWidget(choose, 0, 0);
    layout->addWidget(m_file, 0, 1, 1, 4);
    layout->addWidget(m_view, 1, 0, 1, 5, Qt::AlignCenter);
    auto *guide =
        new QLabel(QStringLiteral("在图片上依次点击两个相隔较远的标记（例如表格框的左上角和右下"
                                  "角；也可以用方向键移动图片上的十字，按空格键设置），再填写它们"
                                  "在纸上的位置：校准页的网格给出这些毫米数。"),
                   this);
    guide->setWordWrap(true);
    layout->addWidget(guide, 2, 0, 1, 5);
    layout->addWidget(m_nextClick, 3, 0, 1, 5);
    const QStringList headings = {
        QStringLiteral("图片横向(像素)"), QStringLiteral("图片纵向(像素)"),
        QStringLiteral("纸上横向(毫米)"), QStringLiteral("纸上纵向(毫米)")};
    for (int column = 0; column < headings.size(); ++column)
        layout->addWidget(new QLabel(headings[column], this), 4, column + 1);
    // Builds a 2 by 4 grid of fields, m_fields[mark][column]. Columns 0 and 1 hold the picture
    // position in pixels; columns 2 and 3 hold the paper position in millimetres.
    for (int mark = 0; mark < 2; ++mark) {
        auto *label = new QLabel(QStringLiteral("标记 %1(&%1)：").arg(mark + 1), this);
        layout->addWidget(label, 5 + mark, 0);
        for (int column = 0; column < 4; ++column) {
            auto *field = new QLineEdit(this);
            field->setObjectName(QStringLiteral("mark%1_%2").arg(mark + 1).arg(column));
            auto *validator = new QDoubleValidator(-100000, 100000, 2, field);
            // The C locale fixes the decimal point, matching the QLocale::c parse in typedMarks.
            validator->setLocale(QLocale::c());
            field->setValidator(validator);
            // textEdited fires only for user typing, not for setText, so markClicked and showMarks
            // call showFit themselves.
            connect(field, &QLineEdit::textEdited, this, &CFormPictureDlg::showFit);
            layout->addWidget(field, 5 + mark, column + 1);
            m_fields[mark][column] = field;
        }
        // The label's shortcut, Alt+1 or Alt+2, moves focus to that mark's first field.
        label->setBuddy(m_fields[mark][0]);
    }
    m_fit->setObjectName(QStringLiteral("fit"));
    m_fit->setWordWrap(true);
    layout->addWidget(m_fit, 7, 0, 1, 5);
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "save");
    auto *clearButton = numbered(new CHoverButton(QStringLiteral("清除底图(&C)"), this), "clear");
    auto *quit = numbered(new CHoverButton(QStringLiteral("退出(&X)"), this), "quit");
    connect(saveButton, &QPushButton::clicked, this, &CFormPictureDlg::save);
    connect(clearButton, &QPushButton::clicked, this, &CFormPictureDlg::clear);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(saveButton, 8, 2);
    layout->addWidget(clearButton, 8, 3);
    layout->addWidget(quit, 8, 4);

    const FormPicture &stored = m_settings.formPicture();
    const QString storedPath = stored.path(m_settings.programFolder());
    showPicture(storedPath, FormPicture::readImage(storedPath));
    // Stored marks are shown only when the stored picture could be read; a picture that is set but
    // unreadable has its path named instead.
    if (!m_pictureSize.isEmpty())
        showMarks(stored.marks());
    else if (stored.isSet())
        m_file->setText(QStringLiteral("找不到或无法读取表单底图“%1”").arg(storedPath));
    setTabOrder(choose, m_view); // the picture, then its marks' fields
    choose->setFocus();
}

CFormPictureDlg::~CFormPictureDlg() = default;

void CFormPictureDlg::choosePicture()
{
    const QString chosen = Choosers::chooseOpenFile(this, QStringLiteral("选择表单的图片"),
                                                    FormPicture::ChooserFilter);
    if (chosen.isEmpty())
        return;
    const QImage picture = FormPicture::readImage(chosen);
    // An unreadable file leaves the shown picture and the fields as they were.
    if (picture.isNull()) {
        MessageBoxes::warn(
            this,
            QStringLiteral("无法读取图片“%1”：图片损坏或过大，或不是 PNG、JPEG、BMP、TIFF 图片。")
                .arg(chosen),
            Caption);
        return;
    }
    showPicture(chosen, picture);
    // Marks typed for the old picture do not belong to the new one.
    clearFields();
}

void CFormPictureDlg::clearFields()
{
    for (auto &row : m_fields) {
        for (QLineEdit *field : row)
            field->clear();
    }
    showFit();
}

void CFormPictureDlg::showPicture(const QString &path, const QImage &picture)
{
    // An empty m_pictureSize means no picture; showFit and save both check it.
    m_pictureSize = picture.size();
    m_picturePath = picture.isNull() ? QString() : path;
    m_view->setPicture(picture);
    m_file->setText(picture.isNull() ? QStringLiteral("没有底图")
                                     : QStringLiteral("%1（%2×%3 像素）")
                                           .arg(QFileInfo(path).fileName())
                                           .arg(picture.width())
                                           .arg(picture.height()));
    // The next click sets mark 1 again.
    m_nextMark = 0;
    m_nextClick->setText(picture.isNull() ? QString() : QStringLiteral("下一次点击设置标记 1"));
}

void CFormPictureDlg::markClicked(const QPointF &picturePoint)
{
    m_fields[m_nextMark][0]->setText(numberText(picturePoint.x()));
    m_fields[m_nextMark][1]->setText(numberText(picturePoint.y()));
    m_view->setMark(m_nextMark, picturePoint);
    m_fields[m_nextMark][2]->setFocus(); // its paper position comes next
    // Clicks alternate between the marks: the first sets mark 1, the second mark 2, and the third
    // mark 1 again.
    m_nextMark = 1 - m_nextMark;
    m_nextClick->setText(QStringLiteral("下一次点击设置标记 %1").arg(m_nextMark + 1));
    showFit();
}

void CFormPictureDlg::showMarks(const FormMarks &marks)
{
    // Lays the stored marks out in the fields' column order, one row per mark.
    const std::array<std::array<double, 4>, 2> values = {
        {{marks.picture1.x(), marks.picture1.y(), marks.paper1Mm.x(), marks.paper1Mm.y()},
         {marks.picture2.x(), marks.picture2.y(), marks.paper2Mm.x(), marks.paper2Mm.y()}}};
    for (int mark = 0; mark < 2; ++mark) {
        for (int column = 0; column < 4; ++column)
            m_fields[mark][column]->setText(numberText(values[mark][column]));
    }
    showFit(); // draws the marks
}

std::optional<FormMarks> CFormPictureDlg::typedMarks() const
{
    // Any field that does not parse, an empty one included, makes the whole result nothing.
    std::array<std::array<double, 4>, 2> values{};
    for (int mark = 0; mark < 2; ++mark) {
        for (int column = 0; column < 4; ++column) {
            bool ok = false;
            values[mark][column] = QLocale::c().toDouble(m_fields[mark][column]->text(), &ok);
            if (!ok)
                return std::nullopt;
        }
    }
    // The picture points come first and the paper points second, each taken from mark 1's row and
    // then mark 2's.
    return FormMarks{{values[0][0], values[0][1]},
                     {values[1][0], values[1][1]},
                     {values[0][2], values[0][3]},
                     {values[1][2], values[1][3]}};
}

FormFit CFormPictureDlg::fitFor(const FormMarks &marks) const
{
    // The fit uses the nominal paper size that the settings give, in millimetres.
    return FormFit(marks, m_pictureSize, PaperFormats::nominalSizeMm(m_settings.values()));
}

void CFormPictureDlg::showFit()
{
    const std::optional<FormMarks> marks = typedMarks();
    // Without a picture, or with any field that does not parse, the fit line is cleared and the
    // view's marks are left as they are.
    if (m_pictureSize.isEmpty() || !marks) {
        m_fit->clear();
        return;
    }
    m_view->setMark(0, marks->picture1);
    m_view->setMark(1, marks->picture2);
    const FormFit fit = fitFor(*marks);
    // A fit that holds shows millimetres per pixel to four places, whole dots per inch and
    // rotation to two places; otherwise the line shows why it does not hold.
    m_fit->setText(fit.holds() ? QStringLiteral("每像素 %1 毫米（%2 dpi），转动 %3°")
                                     .arg(fit.millimetresPerPixel(), 0, 'f', 4)
                                     .arg(fit.dotsPerInch(), 0, 'f', 0)
                                     .arg(fit.rotationDegrees(), 0, 'f', 2)
                               : fit.problem());
}

void CFormPictureDlg::save()
{
    // Each check warns and returns with the dialog still open, in this order: no picture,
    // unparsable fields, a fit that does not hold, a failed write.
    if (m_pictureSize.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("请先选择表单的图片。"), Caption);
        return;
    }
    const std::optional<FormMarks> marks = typedMarks();
    if (!marks) {
        MessageBoxes::warn(this, QStringLiteral("请填写两个标记在图片上和纸上的位置。"), Caption);
        return;
    }
    const FormFit fit = fitFor(*marks);
    if (!fit.holds()) {
        MessageBoxes::warn(this, fit.problem(), Caption);
        return;
    }
    if (!m_settings.setFormPicture(m_picturePath, *marks)) {
        MessageBoxes::warn(
            this,
            QStringLiteral("无法把表单底图写入程序文件夹“%1”。").arg(m_settings.programFolder()),
            Caption);
        return;
    }
    // The stored copy is the picture from now on.
    m_picturePath = m_settings.formPicture().path(m_settings.programFolder());
    MessageBoxes::ask(this, {QStringLiteral("保存成功！"), Caption, QMessageBox::Information});
}

void CFormPictureDlg::clear()
{
    // When the settings cannot clear the picture, the dialog keeps showing it.
    if (!m_settings.clearFormPicture()) {
        MessageBoxes::warn(
            this,
            QStringLiteral("无法删除程序文件夹“%1”中的表单底图。").arg(m_settings.programFolder()),
            Caption);
        return;
    }
    // Clears the view, the file label and the next-click text, then the fields and the fit.
    showPicture(QString(), QImage());
    clearFields();
    MessageBoxes::ask(this,
                      {QStringLiteral("已清除表单底图。"), Caption, QMessageBox::Information});
}
