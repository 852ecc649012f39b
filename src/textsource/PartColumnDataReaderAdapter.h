// Keeps at most one column filter per source: each Wrap replaces (and
// frees) the previous wrapper.
#pragma once

#include "PartColumnDataReader.h"

#include <memory>

class TPartColumnDataReaderAdapter {
public:
    TPartColumnDataReader& Wrap(TDataReader& inner, const QStringList& columnMap) {
        m_reader.reset();
        m_reader = std::make_unique<TPartColumnDataReader>(inner, columnMap);
        return *m_reader;
    }
    TPartColumnDataReader* Reader() const { return m_reader.get(); }

private:
    std::unique_ptr<TPartColumnDataReader> m_reader;
};
