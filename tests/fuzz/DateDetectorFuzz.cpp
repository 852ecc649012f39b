// Fuzz target: any text given to the date-layout detector must yield a format
// name of its table or "Cannot Detect", and reading or rewriting it in that
// format must either succeed or raise a conversion error, never crash or
// hang.
#include "AccessDateFormatParser.h"
#include "DateFormatDetector.h"
#include "ValueError.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TDateFormatDetector detector;
    static TAccessDateFormatParser parser(TRegionalSettings::FromLocale(QLocale::c()));
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString format = detector.Detect(value);
    if (format.isEmpty())
        std::abort();
    try {
        parser.ParseDateTime(value, format);
    } catch (const EConvertError&) {
    }
    try {
        parser.ConvertText(value, parser.ConvertFormat(format));
    } catch (const EConvertError&) {
    }
    return 0;
}
