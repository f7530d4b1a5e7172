#pragma once

#include <QString>

#include <optional>

// Passwords are kept as Argon2id hashes, never as typed. A password stored as plain text by an
// older ledger still matches once, so that the login can replace it by its hash.
namespace Passwords
{

// How much work one hash takes. Interactive is for real use; Minimum makes tests fast.
enum class Strength { Interactive, Minimum };
void setStrength(Strength strength);

enum class Check { Mismatch, Match, MatchPlainText };

// The hash to store for a password (the empty password is a password too); nothing when the
// machine has not the memory for it.
std::optional<QString> hash(const QString &password);
Check check(const QString &stored, const QString &typed);
bool matches(const QString &stored, const QString &typed);
bool isHash(const QString &stored);

} // namespace Passwords
