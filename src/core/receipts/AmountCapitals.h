#pragma once

#include "Money.h"

#include <QString>

// The amount written in Chinese capital numerals, as the receipt's "人民币（大写）" line shows
// it: 1234.56 gives 壹仟贰佰叁拾肆元伍角陆分. The amount is rounded to two decimals first.
// Amounts below one yuan are written as bills write them: 0.5 gives 伍角, 0.05 伍分, 0 零元整.
// From the thirteenth integer digit on, digits are written without units.
QString AmountToCapitals(double amount);
QString capitalsOf(Money::Fen amount);

// Whether the capitals say the amount with every unit: at most twelve integer digits
// (999,999,999,999.99), the largest amount a receipt is stored with on either engine.
bool amountFitsCapitals(double amount);
