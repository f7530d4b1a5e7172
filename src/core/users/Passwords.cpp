/*
 * Wraps libsodium's Argon2id string hashing: hash makes a self-describing hash string at the
 * process-wide strength, and check verifies a typed password against it. A stored value without
 * the hash prefix is compared as plain text. libsodium is initialised lazily by the first hash or
 * check that needs it.
 */
#include "Passwords.h"

#include <sodium.h>

namespace
{

Passwords::Strength &currentStrength()
{
    static Passwords::Strength strength = Passwords::Strength::Interactive;
    return strength;
}

bool sodiumReady()
{
    // sodium_init runs on the first call only and its result is cached; a failure makes every
    // later hash return nothing and every hash check a mismatch.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

namespace Passwords
{

void setStrength(Strength strength)
{
    currentStrength() = strength;
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

std::optional<QString> hash(const QString &password)
{
    if (!sodiumReady())
        return std::nullopt;
    const bool minimum = currentStrength() == Strength::Minimum;
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          minimum ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          minimum ? crypto_pwhash_MEMLIMIT_MIN
                                  : crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    // The encoded hash is NUL-terminated ASCII, so Latin-1 keeps it byte for byte.
    return QString::fromLatin1(out);
}

Check check(const QString &stored, const QString &typed)
{
    if (!isHash(stored))
        return stored == typed ? Check::MatchPlainText : Check::Mismatch;
    if (!sodiumReady())
        return Check::Mismatch;
    const QByteArray hashText = stored.toLatin1();
    const QByteArray bytes = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), bytes.constData(),
                                    quint64(bytes.size())) == 0
               ? Check::Match
               : Check::Mismatch;
}

bool matches(const QString &stored, const QString &typed)
{
    return check(stored, typed) != Check::Mismatch;
}

} // namespace Passwords
