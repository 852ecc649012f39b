// Date-layout detection: one value per named format of the table (each chosen
// so that no earlier row takes it), the spreadsheet serial forms, the cases
// the matching order settles, value preparation and the failures.
#include "QtPrinters.h"
#include "DateFormatDetector.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct DetectCase {
    const char* value;
    const char* expected;
};

// Every named format, in table order.
const DetectCase kEveryFormat[] = {
    {"10/Oct/2000:13:55:36 -0700", "dd/mon/yyyy:hh24:mi:ss TZR"},
    {"May 15 2020 10:30AM", "mon dd yyyy hh:miAM"},
    {"05/15/2020", "mm/dd/yyyy"},
    {"2020.05.15", "yyyy.mm.dd"},
    {"15/05/2020", "dd/mm/yyyy"},
    {"15.05.2020", "dd.mm.yyyy"},
    {"15-05-2020", "dd-mm-yyyy"},
    {"15 May 2020", "dd mon yyyy"},
    {"May 15, 2020", "mon dd, yyyy"},
    {"13:45:10", "hh24:mi:ss"},
    {"May 15 2020 10:30:00:123AM", "mon dd yyyy hh:mi:ss:fffAM"},
    {"05-15-2020", "mm-dd-yyyy"},
    {"2020/05/15", "yyyy/mm/dd"},
    {"20200515", "yyyymmdd"},
    {"20200515103000", "yyyymmddhh24miss"},
    {"15 May 2020 10:30:00:123", "dd mon yyyy hh24:mi:ss:fff"},
    {"10:30:00:123", "hh24:mi:ss:fff"},
    {"10:30:00 PM", "hh24:mi:ss AM"},
    {"2020-05-15 10:30:00", "yyyy-mm-dd hh24:mi:ss"},
    {"2020-05-15 10:30", "yyyy-mm-dd hh24:mi"},
    {"20200515 10:30:00", "yyyymmdd hh24:mi:ss"},
    {"2020-05-15 10:30:00.1", "yyyy-mm-dd hh24:mi:ss.f"},
    {"2020-05-15 10:30:00.12", "yyyy-mm-dd hh24:mi:ss.ff"},
    {"2020-05-15 10:30:00.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2020-05-15T10:30:00.123", "yyyy-mm-ddThh24:mi:ss.fff"},
    {"2020.05.15 10:30:00.123", "yyyy.mm.dd hh24:mi:ss.fff"},
    {"2020 05 15 10:30:00", "yyyy mm dd hh24:mi:ss"},
    {"05/15/20", "mm/dd/yy"},
    {"20.05.15", "yy.mm.dd"},
    {"15/05/20", "dd/mm/yy"},
    {"15.05.99", "dd.mm.yy"},
    {"15-05-20", "dd-mm-yy"},
    {"15 May 20", "dd mon yy"},
    {"May 15, 20", "mon dd, yy"},
    {"05-15-20", "mm-dd-yy"},
    {"99/05/15", "yy/mm/dd"},
    {"200515", "yymmdd"},
    {"202005", "yyyymm"},
    {"2020-05", "yyyy-mm"},
    {"05/15/20 10:30:00 PM", "mm/dd/yy hh:mi:ss AM"},
    {"2020-05-15", "yyyy-mm-dd"},
    {"15/05/2020 10:30:00", "dd/mm/yyyy hh24:mi:ss"},
    {"05.15.2020 10.30.00", "mm.dd.yyyy hh24.mi.ss"},
    {"2020/05/15 10:30", "yyyy/mm/dd hh24:mi"},
    {"15/05/2020 10:30", "dd/mm/yyyy hh24:mi"},
    {"15-May-20", "dd-mon-yy"},
    {"2020/05/15 PM 10:30:00", "yyyy/mm/dd AM hh:mi:ss"},
    {"2020-05-15 PM 10:30:00", "yyyy-mm-dd AM hh:mi:ss"},
    {"2020-05-15-10.30.00.123456", "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {"2020-05-15 10:30:00.123456", "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {"2020-05-15 10:30:00.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {"2020-05-15 10:30:00.123456789", "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {"2020-05-15 10:30:00.1234567 +08:00", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {"2020-05-15 10:30:00.123456+08:00", "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {"Tue, 10 Mar 2020", "dy, dd mon yyyy"},
    {"Tue, 10 Mar 2020 14:30:00 +0800", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"Thu Mar 12 2020 14:30:00 GMT+0800", "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {"Thu Mar 12 14:30:00 +0800 2020", "dy mon dd hh24:mi:ss TZR yyyy"},
    {"ISODate(\"2020-05-15T10:30:00.000Z\")", "ISODate"},
    {"2020-05-15 10:30:00+08:00", "yyyy-mm-dd hh24:mi:ssTZR"},
    {"2020-05-15 10:30:00Z", "yyyy-mm-dd hh24:mi:ssZ"},
    {"2020-05-15T10:30:00Z", "yyyy-mm-ddThh24:mi:ssZ"},
    {"2020-05-15T10:30:00.123Z", "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {"2020-05-15T10:30:00.123456Z", "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {"2020-05-15T10:30:00.123456", "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {"2020-05-15T10:30:00", "yyyy-mm-ddThh24:mi:ss"},
    {"2020-05-15T10:30:00+08:00", "yyyy-mm-ddThh24:mi:ssTZR"},
    {"2020-05-15T10:30:00.123+08:00", "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {"15.05.2020.", "dd.mm.yyyy."},
    {"15.05.2020. 10:30:00", "dd.mm.yyyy. hh24:mi:ss"},
    {"15.05.2020 10:30:00", "dd.mm.yyyy hh24:mi:ss"},
    {"2020/05/15 10:30:00", "yyyy/mm/dd hh24:mi:ss"},
    {"05/15/20 10:30:00", "mm/dd/yy hh24:mi:ss"},
    {"20-05-15 10:30", "dd-mm-yy hh24:mi"},
    {"05/15/2020 10:30:00 PM", "mm/dd/yyyy hh:mi:ss AM"},
    {"15/05/2020 10:30:00 PM", "dd/mm/yyyy hh:mi:ss AM"},
    {"05/15/20 10:30 PM", "mm/dd/yy hh:mi AM"},
    {"15/05/2020 10.30", "dd/mm/yyyy hh24.mi"},
    {"2020_05_15_10:30:00", "yyyy_mm_dd_hh24:mi:ss"},
    {"2020_05_15 10:30:00", "yyyy_mm_dd hh24:mi:ss"},
    {"2020_05_15 10_30_00", "yyyy_mm_dd hh24_mi_ss"},
    {"2020:05:15", "yyyy:mm:dd"},
    {"2020:05:15 10:30:00", "yyyy:mm:dd hh24:mi:ss"},
    {"2020:05:15 10:30:00+0800", "yyyy:mm:dd hh24:mi:ssTZR"},
    {"2020-05-15 10:30:00 UTC", "yyyy-mm-dd hh24:mi:ss UTC"},
    {"0.75", "Excel Time"},
    {"43831", "Excel Date"},
    {"43831.5", "Excel DateTime"},
};

TEST(DateFormatDetector, NamesEveryFormatOfTheTable) {
    const TDateFormatDetector detector;
    ASSERT_EQ(detector.Patterns().size(), std::size(kEveryFormat));
    for (std::size_t i = 0; i < std::size(kEveryFormat); ++i) {
        const DetectCase& c = kEveryFormat[i];
        SCOPED_TRACE(c.value);
        EXPECT_EQ(detector.Detect(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
        // The sample of row i exercises row i itself, not a neighbour.
        EXPECT_EQ(detector.Patterns()[i].FormatName, QString::fromUtf8(c.expected));
    }
}

TEST(DateFormatDetector, EveryExpressionCompiles) {
    const TDateFormatDetector detector;
    QSet<QString> names;
    for (const TDateFormatPattern& pattern : detector.Patterns()) {
        SCOPED_TRACE(pattern.FormatName.toStdString());
        EXPECT_TRUE(pattern.Regex.isValid()) << pattern.Regex.errorString().toStdString();
        names.insert(pattern.FormatName);
    }
    EXPECT_EQ(names.size(), int(detector.Patterns().size()));
}

// Values that fit several rows, settled by the order of the table, and the
// preparation of the value before matching.
const DetectCase kOrderAndPreparation[] = {
    {"05/06/2020", "mm/dd/yyyy"},      // also fits dd/mm/yyyy, later
    {"20200515", "yyyymmdd"},
    {"200515", "yymmdd"},              // before yyyymm
    {"15.05.20", "yy.mm.dd"},          // yy.mm.dd comes before dd.mm.yy
    {"05-06-20", "dd-mm-yy"},          // dd-mm-yy comes before mm-dd-yy
    {"2020-5-1", "yyyy-mm-dd"},        // one-digit month and day
    {"2020-05-15 10:30:00.123", "yyyy-mm-dd hh24:mi:ss.fff"},
    {"2020-05-15t10:30:00.123z", "yyyy-mm-ddThh24:mi:ss.fffZ"}, // upper-cased first
    {"15 may 2020", "dd mon yyyy"},
    {"tue, 10 mar 2020 14:30:00 +0800", "dy, dd mon yyyy hh24:mi:ss TZR"},
    {"\"2020-05-15\"", "yyyy-mm-dd"},
    {"'2020-05-15'", "yyyy-mm-dd"},
    {"\"'2020-05-15'\"", "yyyy-mm-dd"}, // double quotes, then apostrophes
    {"  2020-05-15 \t", "yyyy-mm-dd"},
    {"isodate(anything at all", "ISODate"},
    {"ISODate(", "ISODate"},
    {"|0/05/2020", "dd/mm/yyyy"},       // "[1|2]" also admits a vertical bar
    {"0.", "Excel Time"},
    {"1", "Excel Date"},
    {"99999", "Excel Date"},
    {"43831.", "Excel DateTime"},
    {"24:00:00", "hh24:mi:ss"},
};

TEST(DateFormatDetector, OrderOfTheTableAndPreparationOfTheValue) {
    const TDateFormatDetector detector;
    for (const DetectCase& c : kOrderAndPreparation) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(detector.Detect(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
    }
}

TEST(DateFormatDetector, ValuesOfNoKnownLayoutCannotBeDetected) {
    const TDateFormatDetector detector;
    const char* const values[] = {
        "87654321", "2020-13-01", "2020-05-32", "", "   ", "abc", "123456", "1000000",
        "-1", "1.5e3", "2020-05-15 25:00:00", "2020-05-15 10:60:00", "'2020-05-15\"",
        "\"2020-05-15", "15//05/2020", "2020-05-15 10:30:00 +08:00:00", "0.5.5",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(detector.Detect(QString::fromUtf8(value)), "Cannot Detect");
    }
}

TEST(DateFormatDetector, CannotDetectIsComparedWithoutCase) {
    EXPECT_TRUE(TDateFormatDetector::IsCannotDetect("CANNOT DETECT"));
    EXPECT_TRUE(TDateFormatDetector::IsCannotDetect("cannot detect"));
    EXPECT_FALSE(TDateFormatDetector::IsCannotDetect("yyyy-mm-dd"));
}

} // namespace
