#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

// Two marks a clerk set on the picture of a blank pre-printed form: where each lies on the
// picture, in the picture's pixels, and where it lies on the paper, in millimetres from the
// printable area's top-left corner, as the calibration page's grid counts them.
struct FormMarks {
    QPointF picture1;
    QPointF picture2;
    QPointF paper1Mm;
    QPointF paper2Mm;

    bool operator==(const FormMarks &other) const;
};

// The picture of a blank pre-printed form that the preview shows under the values, kept in the
// program folder: the picture as the clerk chose it ("表单底图.png", ".jpg", ...) and its marks
// in "表单底图.json". Neither is ever printed.
class FormPicture
{
public:
    static const QString BaseName;
    static const QString MarksFileName;
    // The formats a form picture may have, as the file chooser offers them.
    static const QString ChooserFilter;

    // What the folder holds; nothing set when there is no marks file or it cannot be read.
    static FormPicture load(const QString &folder);
    // Reads a picture as the preview shows it: turned as a camera's orientation tag says.
    static QImage readImage(const QString &path);

    bool isSet() const { return !m_fileName.isEmpty(); }
    QString path(const QString &folder) const;
    const FormMarks &marks() const { return m_marks; }

    // Copies the chosen picture into the folder, named for its format, and writes its marks; a
    // picture of another format that was there before is removed. False, with the folder's
    // picture and marks as they were, when the picture is not one or a file cannot be written.
    static bool store(const QString &folder, const QString &chosenPicture, const FormMarks &marks,
                      FormPicture *stored);
    // Removes the picture and its marks; false when one of them stays.
    static bool clear(const QString &folder);

private:
    QString m_fileName; // in the program folder
    FormMarks m_marks;
};
