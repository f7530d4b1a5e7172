#pragma once

#include "Money.h"

#include <QString>

// The amount a clerk typed into the form, read once for the capitals line, the stored amount and
// the printed amount. A Chinese input method's full-width digits and signs are read as their
// plain forms, "。" and "．" as the decimal point; a leading ￥ or ¥ and a trailing 元 are allowed,
// and commas or blanks only between groups of three integer digits ("1,000.00", "1 000").
// Fractions beyond the fen are rounded half away from zero.
struct TypedAmount {
    enum class Reading {
        Amount,     // a number other than zero
        Empty,      // nothing was typed
        Zero,       // a number that is zero once rounded to the fen
        NotANumber, // "abc", "1e3", "12.3.4", "1,00"
        TooLarge,   // more than twelve integer digits
    };
    Reading reading = Reading::Empty;
    Money::Fen fen = 0; // the amount when it reads as one, else 0

    static TypedAmount read(const QString &typed);
    // What the capitals line shows for the typed text: the capitals of an amount, or a word on
    // what is wrong with it.
    QString capitals() const;
};
