#pragma once

#include <QByteArray>
#include <QString>

// The code page of the files whose format is fixed (FontSet.ini) and of the length limits that
// are counted in bytes.
namespace Gbk
{

QByteArray encode(QStringView text);
QString decode(const QByteArray &bytes);
qsizetype byteCount(QStringView text);

} // namespace Gbk
