// Spreadsheet serial dates; see SpreadsheetSerial.h.
#include "SpreadsheetSerial.h"

#include "ValueError.h"

#include <cmath>

namespace {

constexpr double kMillisecondsPerDay = 86400000.0;
// Day numbers of 0001-01-01 and 9999-12-31 counted from 1899-12-30.
constexpr double kFirstSerial = -693593.0;
constexpr double kLastSerial = 2958466.0; // exclusive

} // namespace

QDateTime DateTimeFromSerial(double serial) {
    if (!std::isfinite(serial) || serial <= kFirstSerial - 1 || serial >= kLastSerial)
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time")
                                .arg(QString::number(serial, 'g', 15)));
    double days = std::trunc(serial);
    // The time of day is the fraction's distance from midnight, also for
    // serials before 1899-12-30, rounded to whole milliseconds.
    qint64 milliseconds = std::llround(std::fabs(serial - days) * kMillisecondsPerDay);
    if (milliseconds >= qint64(kMillisecondsPerDay)) {
        milliseconds -= qint64(kMillisecondsPerDay);
        days += serial < 0 ? -1 : 1;
    }
    const QDate date = QDate(1899, 12, 30).addDays(qint64(days));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(milliseconds)), Qt::UTC);
}
