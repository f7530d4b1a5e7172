/*
 * Decides which backup times a rotation keeps. kept sorts the times newest first and passes them
 * through four period rules (days, weeks, months and every year), each adding the newest time of
 * each period it counts to one shared result without duplicates; the time just taken is added last
 * when listed.
 */
#include "BackupRotation.h"

#include <algorithm>
#include <functional>

namespace
{

using Period = std::function<qint64(const QDate &)>;

qint64 dayOf(const QDate &date)
{
    return date.toJulianDay();
}

qint64 weekOf(const QDate &date)
{
    int year = 0;
    const int week = date.weekNumber(&year);
    // Uses the ISO week and the year that week belongs to, so 2016-01-01, in week 53 of 2015,
    // gives 201553.
    return qint64(year) * 100 + week;
}

qint64 monthOf(const QDate &date)
{
    // Year times 12 plus month is different for every month: May 2016 gives 24197.
    return qint64(date.year()) * 12 + date.month();
}

qint64 yearOf(const QDate &date)
{
    return date.year();
}

// The newest backup of each of the newest `count` periods (every period for a negative count);
// `newestFirst` is sorted.
void keepNewestOfPeriods(const QList<QDateTime> &newestFirst, const Period &period, int count,
                         QList<QDateTime> &kept)
{
    QList<qint64> periods;
    for (const QDateTime &time : newestFirst) {
        const qint64 of = period(time.date());
        if (periods.contains(of))
            continue;
        // A count of 0 keeps nothing for that period; the loop stops as soon as one more period
        // would go past the count.
        if (count >= 0 && periods.size() >= count)
            return;
        periods << of;
        if (!kept.contains(time))
            kept << time;
    }
}

} // namespace

namespace BackupRotation
{

QList<QDateTime> kept(const QList<QDateTime> &taken, const RotationCounts &counts,
                      const QDateTime &justTaken)
{
    QList<QDateTime> newestFirst = taken;
    std::sort(newestFirst.begin(), newestFirst.end(), std::greater<>());
    QList<QDateTime> result;
    keepNewestOfPeriods(newestFirst, dayOf, counts.days, result);
    keepNewestOfPeriods(newestFirst, weekOf, counts.weeks, result);
    keepNewestOfPeriods(newestFirst, monthOf, counts.months, result);
    keepNewestOfPeriods(newestFirst, yearOf, -1, result);
    if (justTaken.isValid() && taken.contains(justTaken) && !result.contains(justTaken))
        result << justTaken;
    std::sort(result.begin(), result.end(), std::greater<>());
    return result;
}

} // namespace BackupRotation
