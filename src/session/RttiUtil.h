// The class registry: classes made creatable by their qualified name, the
// module name + "." + the class name. The program's classes follow one
// pattern, "U" + base name + ".T" + base name (UTxtSourceOptions.
// TTxtSourceOptions), so a class registers with RegisterClass<T>() and is
// found again from its base name. Names compare case-insensitively.
#pragma once

#include "Object.h"

#include <functional>
#include <memory>

class TRttiUtil {
public:
    using TCreator = std::function<std::unique_ptr<TObject>()>;

    // "TTxtSourceOptions" -> "UTxtSourceOptions.TTxtSourceOptions".
    static QString QualifiedName(const QString& className);
    // "TxtSourceOptions" -> "UTxtSourceOptions.TTxtSourceOptions".
    static QString QualifiedNameOfBase(const QString& baseName);

    template <class T>
    static void RegisterClass() {
        RegisterCreator(QualifiedName(T::StaticClassName()), [] { return std::make_unique<T>(); });
    }
    static void RegisterCreator(const QString& qualifiedName, TCreator creator);
    static bool IsRegistered(const QString& qualifiedName);

    // A new instance. An unknown name logs "Can not find class type: " +
    // name at error level on the global logger and raises the same text.
    static std::unique_ptr<TObject> CreateByName(const QString& qualifiedName);
};
