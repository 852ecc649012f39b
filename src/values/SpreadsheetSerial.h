// Spreadsheet serial dates: a day count from 30 December 1899 with the time
// of day as the fraction, so serial numbers after February 1900 give the same
// dates as the spreadsheet shows.
#pragma once

#include <QDateTime>

// Raises EConvertError "'<x>' is not a valid date and time" when x lies
// outside the years 1 to 9999. The result carries no time zone (Qt::UTC) so
// that every wall-clock time exists.
QDateTime DateTimeFromSerial(double serial);
