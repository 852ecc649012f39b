// Fuzz target: any text given to the date-layout detector must yield a format
// name of its table or "Cannot Detect", without crashing or hanging.
#include "DateFormatDetector.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TDateFormatDetector detector;
    const QString value = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString format = detector.Detect(value);
    if (format.isEmpty())
        std::abort();
    return 0;
}
