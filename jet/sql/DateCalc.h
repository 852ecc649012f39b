// Calendar arithmetic on OLE dates (days since 1899-12-30, the fraction is
// the time of day; before that day the fraction still counts forward from
// midnight, so -1.25 is 1899-12-29 06:00), and the date texts Access reads
// and writes: #literals#, text stored into Date/Time fields, CDate.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jet::sql {

struct CivilDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};

// Days from 1899-12-30 to the given day (any year, proleptic Gregorian).
long long DaysFromCivil(int year, int month, int day);
CivilDateTime CivilFromDays(long long days);

double ToOleDate(const CivilDateTime& when);
// Rounded to the second, as Access shows and compares date parts.
CivilDateTime FromOleDate(double oleDate);
// Access accepts dates from 100-01-01 to 9999-12-31.
bool IsValidOleDate(double oleDate);
int Weekday(double oleDate); // 1 = Sunday .. 7 = Saturday

// Reads date and time texts: yyyy-mm-dd, yyyy/mm/dd, m/d/yyyy (day first
// when the first number cannot be a month), d-mmm-yyyy, mmm d, yyyy, two-
// digit years (00-29 -> 20xx), each with an optional time h:mm[:ss[.fff]]
// [AM|PM], and a time alone (day 0). nullopt when the text is not a date.
std::optional<double> ParseDateText(std::u16string_view text);

// General Date as Access writes it with US settings: "1/5/2020",
// "1/5/2020 3:04:05 PM", "3:04:05 PM" for a time alone.
std::u16string FormatGeneralDate(double oleDate);

} // namespace jet::sql
