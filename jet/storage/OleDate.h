// Calendar dates <-> OLE dates, the form Date/Time columns store: days since
// 1899-12-30 00:00 as a double, the fraction being the time of day. Before
// 1899-12-30 the integer part is the (negative) day and the fraction still
// counts forward from midnight, so 1899-12-29 06:00 is -1.25, not -0.75
// (jet-format.md 5.1). Access accepts the years 100 to 9999.
#pragma once

#include <cstdint>

namespace jet {

struct CivilDateTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const CivilDateTime&, const CivilDateTime&) = default;
};

class OleDate {
public:
    static constexpr double kMin = -657434.0;            // 0100-01-01 00:00:00
    static constexpr double kMaxExclusive = 2958466.0;   // 10000-01-01 00:00:00

    // Throws jet::Error for a date outside years 100..9999 or an invalid day/time.
    static double FromCivil(const CivilDateTime& civil);
    // Rounds to the millisecond.
    static CivilDateTime ToCivil(double oleDate);
    static bool InRange(double oleDate) { return oleDate >= kMin && oleDate < kMaxExclusive; }
};

} // namespace jet
