/*
 * Reads, makes and copies the secret key of the log's hash chain, kept as hex text with a trailing
 * newline in a file that pathFor places beside a ledger file or in the configuration folder for a
 * server. readKey accepts only a key of exactly crypto_generichash_KEYBYTES bytes; anything else
 * counts as no key. forStore reads the key and makes one only when allowed and no file exists,
 * otherwise it shows a notice; makeNew makes one only where none can be read; share copies one
 * store's key to another that has none.
 */
#include "LogKey.h"

#include "core/base/Notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sodium.h>

namespace
{

// 32 bytes, so a key file holds 64 hex characters.
constexpr qsizetype KeyBytes = crypto_generichash_KEYBYTES;

std::optional<QByteArray> readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Trimming drops writeKey's newline; bad hex or a wrong length gives nothing.
    const QByteArray key = QByteArray::fromHex(file.readAll().trimmed());
    if (key.size() != KeyBytes)
        return std::nullopt;
    return key;
}

// Written whole or not at all, readable by its owner only.
std::optional<QByteArray> writeKey(const QString &path, const QByteArray &key)
{
    // QSaveFile writes a temporary file and puts it in place only on commit.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return std::nullopt;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key.toHex() + '\n');
    if (!file.commit())
        return std::nullopt;
    return key;
}

std::optional<QByteArray> makeKey(const QString &path)
{
    QByteArray key(KeyBytes, Qt::Uninitialized);
    // sodium_init has already run in forStore or makeNew, the only callers of makeKey.
    randombytes_buf(key.data(), size_t(key.size()));
    return writeKey(path, key);
}

} // namespace

namespace LogKey
{

QString pathFor(const DataSource::Entry &store)
{
    if (!store.isServer())
        return QFileInfo(store.database)
            .absoluteDir()
            .filePath(DataSource::Name + QStringLiteral(" 记录密钥.key"));
    // One file per host, port and database, joined by hyphens.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/Zhelvo");
    return folder + QStringLiteral("/记录密钥 %1-%2-%3.key")
                        .arg(store.host)
                        .arg(store.port)
                        .arg(store.database);
}

std::optional<QByteArray> forStore(const DataSource::Entry &store, bool mayCreate)
{
    if (sodium_init() < 0)
        return std::nullopt;
    const QString path = pathFor(store);
    std::optional<QByteArray> key = readKey(path);
    // A file that exists but cannot be read is never overwritten here, so a damaged key is not
    // replaced behind the user.
    if (!key && mayCreate && !QFileInfo::exists(path))
        key = makeKey(path);
    if (key)
        return key;
    // A shared ledger of an earlier version: its log is handed to the server by the machine
    // that holds the key, once; no file is copied between machines.
    if (store.isServer())
        Notices::show({QStringLiteral("这个共享账本的操作记录还由最先使用它的电脑上的密钥保护，"
                                      "这台电脑上没有这个密钥：\n%1\n"
                                      "请在那台电脑上运行一次 zhelvo --setup-server（用账本"
                                      "所有者的登录），此后记录由服务器保管，各台电脑都能保存。")
                           .arg(QDir::toNativeSeparators(path)),
                       QString(), Notice::Icon::Critical});
    else
        Notices::show({QStringLiteral("操作记录的密钥文件不存在或不能读取：\n%1\n"
                                      "请从最先使用这个账本的电脑复制这个文件；它已永久丢失时，"
                                      "用 zhelvo --new-log-key 新建一个。")
                           .arg(QDir::toNativeSeparators(path)),
                       QString(), Notice::Icon::Critical});
    // Empty here: the notice has been shown.
    return key;
}

// No notice and no sodium_init; only a file read.
std::optional<QByteArray> existing(const DataSource::Entry &store)
{
    return readKey(pathFor(store));
}

bool share(const DataSource::Entry &from, const DataSource::Entry &to)
{
    const std::optional<QByteArray> key = readKey(pathFor(from));
    // True when `from` has no readable key, since there is nothing to give, and when `to` already
    // has one, which is kept.
    return !key || readKey(pathFor(to)) || writeKey(pathFor(to), *key);
}

NewKey makeNew(const DataSource::Entry &store)
{
    if (sodium_init() < 0)
        return NewKey::Failed;
    const QString path = pathFor(store);
    // A file that exists but cannot be read is overwritten by the new key.
    if (readKey(path))
        return NewKey::KeyThere;
    return makeKey(path) ? NewKey::Made : NewKey::Failed;
}

} // namespace LogKey
