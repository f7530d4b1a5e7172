#pragma once

class QDate;
class QDateEdit;
class QDateTimeEdit;
class QWidget;

// Alt+Down and F4 open the calendar of a date box that has one, as in every date box on the
// desktop, instead of stepping the date.
void openCalendarOnKeys(QDateTimeEdit *box);

// A day box with its calendar, showing yyyy-MM-dd, numbered `id`.
QDateEdit *dayPicker(QWidget *parent, const char *id, const QDate &day);
