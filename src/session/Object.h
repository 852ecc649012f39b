// Base of every class the program creates by name (option objects, and the
// classes of later layers registered the same way). Each such class states
// its own name once with LK_CLASS, which gives it StaticClassName() and the
// virtual ClassName() that error texts and the class registry use.
#pragma once

#include <QString>

class TObject {
public:
    TObject() = default;
    virtual ~TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;

    virtual QString ClassName() const = 0;
};

#define LK_CLASS(Name)                                                                    \
public:                                                                                   \
    static QString StaticClassName() { return QStringLiteral(#Name); }                   \
    QString ClassName() const override { return StaticClassName(); }                     \
                                                                                          \
private:

// For abstract bases: the name without overriding ClassName().
#define LK_ABSTRACT_CLASS(Name)                                                           \
public:                                                                                   \
    static QString StaticClassName() { return QStringLiteral(#Name); }                   \
                                                                                          \
private:
