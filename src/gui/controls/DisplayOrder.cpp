/*
 * Sorts with a Chinese-locale collator that ignores case; the stable sort keeps equal texts in
 * their given order.
 */
#include "DisplayOrder.h"

#include <QCollator>

#include <algorithm>

void sortForDisplay(QStringList &texts)
{
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(texts.begin(), texts.end(), collator);
}
