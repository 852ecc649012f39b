// Date-layout detection: one value per named format of the table (each chosen
// so that no earlier row takes it), the spreadsheet serial forms, the cases
// the matching order settles, value preparation and the failures.
#include "QtPrinters.h"
#include "DateFormatDetector.h"
#include "DateSamples.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct DetectCase {
    const char* value;
    const char* expected;
};



TEST(DateFormatDetector, NamesEveryFormatOfTheTable) {
    const TDateFormatDetector detector;
    ASSERT_EQ(detector.Patterns().size(), std::size(kDateSamples));
    for (std::size_t i = 0; i < std::size(kDateSamples); ++i) {
        const DateSample& c = kDateSamples[i];
        SCOPED_TRACE(c.value);
        EXPECT_EQ(detector.Detect(QString::fromUtf8(c.value)), QString::fromUtf8(c.format));
        // The sample of row i exercises row i itself, not a neighbour.
        EXPECT_EQ(detector.Patterns()[i].FormatName, QString::fromUtf8(c.format));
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
