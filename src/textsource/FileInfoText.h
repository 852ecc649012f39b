// File size and modification time helpers for logs and the file page.
#pragma once

#include <QDateTime>
#include <QString>

// Size in bytes; 0 when the file cannot be read.
qint64 GetFileSize(const QString& fileName);

// Last-write time in local time; an invalid date-time when unreadable.
QDateTime GetFileModifiedTime(const QString& fileName);

// "512 Bytes", "1.500 KB", "   1.000 MB".
QString FileSizeText(const QString& fileName);
QString FileSizeText(qint64 bytes);
