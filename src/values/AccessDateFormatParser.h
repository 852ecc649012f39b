// The date converter of the Access destination. Access accepts date-time text
// in a limited set of layouts, so values in layouts it would misread or
// reject are rewritten into year-first text with "-" between date parts and
// ":" between time parts; fractions of seconds, zone offsets, day names and
// ISODate wrappers are stripped; and formats are named the way Access users
// write them ("hh" for the hour, "n" for fraction digits).
#pragma once

#include "DateFormatParser.h"

class TAccessDateFormatParser : public TDateFormatParser {
public:
    using TDateFormatParser::TDateFormatParser;

    // Every "hh24" becomes "hh", then every "f" becomes "n".
    QString ConvertFormat(const QString& formatName) const override;

protected:
    QStringList InitRewriteFormats() const override;
    void RewriteValue() override;
    void PostProcess() override;
};
