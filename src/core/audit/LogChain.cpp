#include "LogChain.h"

#include "LogKey.h"
#include "OperationLog.h"

#include "core/store/StoreConnection.h"

#include <sodium.h>

namespace
{

constexpr int FieldCount = 9;

void appendField(QByteArray &content, const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    content += QByteArray::number(bytes.size());
    content += ':';
    content += bytes;
    content += ',';
}

} // namespace

namespace LogChain
{

QString linkHash(const QByteArray &key, const QString &previousHash, const QStringList &fields)
{
    QByteArray content = previousHash.toLatin1();
    for (const QString &field : fields)
        appendField(content, field);
    unsigned char hash[crypto_generichash_BYTES];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(content.data()),
                       size_t(content.size()), reinterpret_cast<const unsigned char *>(key.data()),
                       size_t(key.size()));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(hash), sizeof hash).toHex());
}

QString Verdict::text() const
{
    if (intact())
        return QStringLiteral("记录完整");
    return QStringLiteral("第 %1 号记录不符：%2 %3 %4 %5")
        .arg(firstBroken.value(0), firstBroken.value(1), firstBroken.value(2),
             LogAction::label(firstBroken.value(4)), firstBroken.value(6))
        .trimmed();
}

std::optional<Verdict> verify()
{
    StoreConnection store;
    if (!store.readSnapshot())
        return std::nullopt;
    StoreCursor rows = store.query(
        QStringLiteral("select %1, hash from OperationLog order by id").arg(HashedColumns));
    if (!rows.isValid())
        return std::nullopt;
    Verdict verdict;
    if (!rows.next())
        return verdict;
    const std::optional<QByteArray> key = LogKey::forStore(store.entry(), false);
    if (!key)
        return std::nullopt;
    QString previous;
    QStringList fields;
    do {
        fields.clear();
        for (int column = 0; column < FieldCount; ++column)
            fields << rows.text(column);
        const QString stored = rows.text(FieldCount);
        ++verdict.rowsChecked;
        if (linkHash(*key, previous, fields) != stored) {
            verdict.firstBroken = fields;
            break;
        }
        previous = stored;
    } while (rows.next());
    return verdict;
}

} // namespace LogChain
