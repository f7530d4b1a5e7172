#include "FormPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>

const QString FormPicture::BaseName = QStringLiteral("表单底图");
const QString FormPicture::MarksFileName = QStringLiteral("表单底图.json");
const QString FormPicture::ChooserFilter =
    QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)");

namespace
{

const QString PictureKey = QStringLiteral("picture");
const QString MarksKey = QStringLiteral("marks");

QJsonArray pointArray(const QPointF &point)
{
    return {point.x(), point.y()};
}

QPointF pointFrom(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    return {array.at(0).toDouble(), array.at(1).toDouble()};
}

QByteArray marksDocument(const QString &pictureName, const FormMarks &marks)
{
    const QJsonObject object{
        {PictureKey, pictureName},
        {MarksKey, QJsonArray{pointArray(marks.picture1), pointArray(marks.picture2),
                              pointArray(marks.paper1Mm), pointArray(marks.paper2Mm)}}};
    return QJsonDocument(object).toJson();
}

// The file's bytes; none when there is no such file.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeWhole(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

bool FormMarks::operator==(const FormMarks &o) const
{
    return picture1 == o.picture1 && picture2 == o.picture2 && paper1Mm == o.paper1Mm &&
           paper2Mm == o.paper2Mm;
}

FormPicture FormPicture::load(const QString &folder)
{
    const QJsonObject object =
        QJsonDocument::fromJson(bytesOf(QDir(folder).filePath(MarksFileName))).object();
    const QJsonArray marks = object.value(MarksKey).toArray();
    FormPicture picture;
    // Only a bare file name is taken: the picture always lies in the program folder.
    const QString name = QFileInfo(object.value(PictureKey).toString()).fileName();
    if (name.isEmpty() || marks.size() != 4)
        return {};
    picture.m_fileName = name;
    picture.m_marks = {pointFrom(marks[0]), pointFrom(marks[1]), pointFrom(marks[2]),
                       pointFrom(marks[3])};
    return picture;
}

QImage FormPicture::readImage(const QString &path)
{
    // A whole form scanned at 600 dpi is larger than Qt reads by default; 1200 dpi still fits.
    constexpr int LargestPictureMegabytes = 1024;
    const int usualLimit = QImageReader::allocationLimit(); // 0: no limit
    QImageReader::setAllocationLimit(
        usualLimit == 0 ? 0 : std::max(usualLimit, LargestPictureMegabytes));
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    QImageReader::setAllocationLimit(usualLimit);
    return picture;
}

QString FormPicture::path(const QString &folder) const
{
    return isSet() ? QDir(folder).filePath(m_fileName) : QString();
}

bool FormPicture::store(const QString &folder, const QString &chosenPicture, const FormMarks &marks,
                        FormPicture *stored)
{
    // Named for what it holds, whatever the chosen file is called.
    const QByteArray format = QImageReader::imageFormat(chosenPicture);
    QFile source(chosenPicture);
    if (format.isEmpty() || !source.open(QIODevice::ReadOnly))
        return false;
    const QString name = BaseName + QLatin1Char('.') + QString::fromLatin1(format);
    const QDir dir(folder);
    const FormPicture before = load(folder);
    // The new picture is written aside, then its marks, then it takes its name in one step; when
    // a step fails, the folder's picture and marks are put back as they were.
    const QString written = dir.filePath(QStringLiteral(".%1.new").arg(name));
    const QString marksPath = dir.filePath(MarksFileName);
    const QByteArray marksBefore = bytesOf(marksPath);
    if (!writeWhole(written, source.readAll()))
        return false;
    if (!writeWhole(marksPath, marksDocument(name, marks)) ||
        std::rename(QFile::encodeName(written).constData(),
                    QFile::encodeName(dir.filePath(name)).constData()) != 0) {
        QFile::remove(written);
        if (marksBefore.isEmpty())
            QFile::remove(marksPath);
        else
            writeWhole(marksPath, marksBefore);
        return false;
    }
    if (before.isSet() && before.m_fileName != name)
        QFile::remove(before.path(folder));
    stored->m_fileName = name;
    stored->m_marks = marks;
    return true;
}

bool FormPicture::clear(const QString &folder)
{
    // The picture goes first: marks without their picture are reported, a picture without marks
    // is never shown.
    const FormPicture current = load(folder);
    if (current.isSet() && QFile::exists(current.path(folder)) &&
        !QFile::remove(current.path(folder)))
        return false;
    const QString marks = QDir(folder).filePath(MarksFileName);
    return !QFile::exists(marks) || QFile::remove(marks);
}
