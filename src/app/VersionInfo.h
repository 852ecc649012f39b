// Version and architecture texts of executables. Linux executables carry no
// version block, so only the program itself has a version: its build
// version, shown as "v<major>.<minor>.<release> build <build>". Any other
// file answers "GetFileVersionInfo failed: (<errno>) <message>".
#pragma once

#include <QString>

QString GetFileVersionText(const QString& fileName);
// "x64" for a 64-bit ELF or PE executable, else "x86" (also when the file
// is missing or unreadable).
QString GetBinaryArch(const QString& fileName);
