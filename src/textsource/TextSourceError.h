// The exception thrown by the text-source layer. Its message is the
// user-facing text (it reaches log files and message boxes unchanged).
#pragma once

#include <QString>
#include <stdexcept>

class TTextSourceError : public std::runtime_error {
public:
    explicit TTextSourceError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const { return m_message; }

private:
    QString m_message;
};
