#pragma once

#include <QString>
#include <QStringView>

// Text as a clerk typed or pasted it, made storable the same way on every engine: control
// characters other than tab and line break are dropped (NUL among them, which a server refuses),
// a carriage return ends a line as a line break does, and half of a surrogate pair, which no
// engine stores as typed, is dropped. What is stored is then what the clerk sees.
namespace TypedText
{

QString clean(QStringView typed);

} // namespace TypedText
