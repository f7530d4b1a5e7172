#pragma once

class QDateTimeEdit;

// Alt+Down and F4 open the calendar of a date box that has one, as in every date box on the
// desktop, instead of stepping the date.
void openCalendarOnKeys(QDateTimeEdit *box);
