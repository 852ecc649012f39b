// Errors raised while recognising and converting values. Their message texts
// reach run logs and the rejected-row file, so callers show them unchanged.
// They are program errors like any other, so handlers that catch EAppError
// to log and continue also see them.
#pragma once

#include "AppError.h"

// Any failure of the value layer (for example a field list that does not fit
// the sampled columns).
class EValueError : public EAppError {
public:
    using EAppError::EAppError;
};

// A text that cannot become the date, time or number its format promises.
class EConvertError : public EValueError {
public:
    using EValueError::EValueError;
};
