#include "FormPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
    QFile file(QDir(folder).filePath(MarksFileName));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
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
    const int usualLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(std::max(usualLimit, LargestPictureMegabytes));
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
    QFile source(chosenPicture);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QString suffix = QFileInfo(chosenPicture).suffix().toLower();
    const QString name = suffix.isEmpty() ? BaseName : BaseName + QLatin1Char('.') + suffix;
    const QDir dir(folder);
    const FormPicture before = load(folder);
    const QJsonObject object{
        {PictureKey, name},
        {MarksKey, QJsonArray{pointArray(marks.picture1), pointArray(marks.picture2),
                              pointArray(marks.paper1Mm), pointArray(marks.paper2Mm)}}};
    // A picture chosen from the program folder itself is already in place.
    const bool inPlace = QFileInfo(chosenPicture) == QFileInfo(dir.filePath(name));
    if ((!inPlace && !writeWhole(dir.filePath(name), source.readAll())) ||
        !writeWhole(dir.filePath(MarksFileName), QJsonDocument(object).toJson()))
        return false;
    if (before.isSet() && before.m_fileName != name)
        QFile::remove(before.path(folder));
    stored->m_fileName = name;
    stored->m_marks = marks;
    return true;
}

bool FormPicture::clear(const QString &folder)
{
    const FormPicture current = load(folder);
    const QString marks = QDir(folder).filePath(MarksFileName);
    if (QFile::exists(marks) && !QFile::remove(marks))
        return false;
    return !current.isSet() || !QFile::exists(current.path(folder)) ||
           QFile::remove(current.path(folder));
}
