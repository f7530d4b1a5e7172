#pragma once

#include <QString>

class QPainter;
class QRect;
class SettingsStore;
struct StoredSettings;

// A page that lines the printed values up with a pre-printed form: a millimetre grid from the
// page's top-left corner, the outline of every value box where the values print with the saved
// offsets and margins, and those offsets and margins in words.
namespace CalibrationPage
{

inline const QString Title = QStringLiteral("收据校准页");
inline const QString Direction = QStringLiteral("偏移：负数向左/上，正数向右/下");

void draw(QPainter &painter, const SettingsStore &settings, int dotsPerInch, const QRect &page);

// The line that gives the saved offsets and margins.
QString settingsLine(const StoredSettings &stored);

} // namespace CalibrationPage
