// The product's source of sessions: whether a file is a session file of
// this product and how to load one. The executor and log outputer creators
// of the same factory live with the conversion engine.
#pragma once

#include <QString>

#include <memory>

class TConvertSession;

class TSessionObjectFactory {
public:
    virtual ~TSessionObjectFactory() = default;

    virtual bool IsValidSessionFile(const QString& fileName) const = 0;
    virtual std::unique_ptr<TConvertSession> LoadSession(const QString& fileName) = 0;
};
