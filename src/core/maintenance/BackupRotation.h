#pragma once

#include <QDateTime>
#include <QList>

// Which automatic backups a rotation keeps: the newest backup of each of the newest `days`
// calendar days that have one, of the newest `weeks` weeks, of the newest `months` months, and
// of every year. The periods are those the backups fall in, not counted back from today: a
// pause, or a clock set back, never leaves a period without its backup.
struct RotationCounts {
    int days = 7;
    int weeks = 5;
    int months = 12;
};

namespace BackupRotation
{

// The times of the backups the rule keeps, newest first; `justTaken`, when given, is kept
// whatever its date.
QList<QDateTime> kept(const QList<QDateTime> &taken, const RotationCounts &counts,
                      const QDateTime &justTaken = QDateTime());

} // namespace BackupRotation
