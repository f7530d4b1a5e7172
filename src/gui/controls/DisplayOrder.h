#pragma once

#include <QStringList>

// Sorts texts the way sorted lists and combo boxes show them: Chinese by pinyin, letters
// without regard to case.
void sortForDisplay(QStringList &texts);
