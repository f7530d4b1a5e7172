#include "Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

namespace
{

const char *const Name = "GBK";

// Qt finds GBK through ICU; a build without it would write and read nothing at all.
void requireCodec(bool valid)
{
    if (!valid)
        qFatal("The GBK code page is not available to this Qt build");
}

} // namespace

namespace Gbk
{

QByteArray encode(QStringView text)
{
    // Made once per thread: lists encode every row of a column when they sort.
    thread_local QStringEncoder encoder(Name, QStringConverter::Flag::Stateless);
    requireCodec(encoder.isValid());
    return encoder.encode(text);
}

QString decode(const QByteArray &bytes)
{
    QStringDecoder decoder(Name, QStringConverter::Flag::Stateless);
    requireCodec(decoder.isValid());
    return decoder.decode(bytes);
}

qsizetype byteCount(QStringView text)
{
    return encode(text).size();
}

} // namespace Gbk
