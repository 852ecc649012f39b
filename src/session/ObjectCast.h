// Checked conversion of an object to the class a caller expects. A wrong
// class raises "Cast Error: " + declared class + " to " + expected class +
// ", Real type: " + actual class.
#pragma once

#include "AppError.h"
#include "Object.h"

#include <memory>

QString CastErrorText(const QString& declared, const QString& expected, const QString& actual);

// Null stays null.
template <class T>
T* CastObject(TObject* object, const QString& declared = QStringLiteral("TObject")) {
    if (!object)
        return nullptr;
    if (auto* result = dynamic_cast<T*>(object))
        return result;
    throw EAppError(CastErrorText(declared, T::StaticClassName(), object->ClassName()));
}

// Takes ownership; the object is freed when the cast fails.
template <class T>
std::unique_ptr<T> CastObject(std::unique_ptr<TObject> object,
                              const QString& declared = QStringLiteral("TObject")) {
    T* cast = CastObject<T>(object.get(), declared);
    object.release();
    return std::unique_ptr<T>(cast);
}
