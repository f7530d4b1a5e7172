#pragma once

#include "core/settings/FormPicture.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <optional>

class FormFit;
class FormMarkView;
class SettingsStore;
class QImage;
class QLabel;
class QLineEdit;

// Sets the picture of a blank pre-printed form under the preview: the clerk chooses a scan or a
// photo, clicks two marks on it (or types their pixels) and types where those marks lie on the
// paper in millimetres; the picture is copied into the program folder with its marks.
class CFormPictureDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CFormPictureDlg(SettingsStore &settings, QWidget *parent = nullptr);
    ~CFormPictureDlg() override;

private:
    void choosePicture();
    void showPicture(const QString &path, const QImage &picture);
    void markClicked(const QPointF &picturePoint);
    void showMarks(const FormMarks &marks);
    void showFit();
    void clearFields();
    // The typed marks; nothing when a field is empty or not a number.
    std::optional<FormMarks> typedMarks() const;
    FormFit fitFor(const FormMarks &marks) const;
    void save();
    void clear();

    SettingsStore &m_settings;
    QString m_picturePath;
    QSize m_pictureSize; // empty while there is no picture
    FormMarkView *m_view;
    QLabel *m_file;
    QLabel *m_nextClick;
    QLabel *m_fit;
    // Per mark: picture x and y (pixels), paper x and y (millimetres).
    std::array<std::array<QLineEdit *, 4>, 2> m_fields;
    int m_nextMark = 0;
};
