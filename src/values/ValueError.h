// Errors raised while recognising and converting values. Their message texts
// reach run logs and the rejected-row file, so callers show them unchanged.
#pragma once

#include <QString>

#include <stdexcept>

// Any failure of the value layer (for example a field list that does not fit
// the sampled columns).
class EValueError : public std::runtime_error {
public:
    explicit EValueError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& Message() const { return m_message; }

private:
    QString m_message;
};

// A text that cannot become the date, time or number its format promises.
class EConvertError : public EValueError {
public:
    using EValueError::EValueError;
};
