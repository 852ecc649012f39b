// Reads the sample that column types and date formats are chosen from: the
// column names and the first records (at most ten) of a record source.
#pragma once

#include "SampleRows.h"

#include <QStringList>

class TDataReader;

constexpr int kSampleRecordCount = 10;

struct TSourceSample {
    QStringList ColumnNames;
    TSampleRows Rows;
};

// Opens the reader for its first records, takes every column name and up to
// maxRecords records (one value per column), and closes the reader again,
// also when reading fails. Reader errors reach the caller unchanged.
TSourceSample ReadSourceSampleFrom(TDataReader& reader, int maxRecords = kSampleRecordCount);
