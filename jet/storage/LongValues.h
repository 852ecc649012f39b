// Long values: the data of Memo and OLE Object columns (and ACE attachment
// data), stored through a 12-byte pointer that is the column's variable value.
//
// | Offset | Size | Field                                                     |
// |--------|------|-----------------------------------------------------------|
// | 0      | 4    | low 30 bits: data length; top 2 bits: storage kind        |
// |        |      |   0x80000000 inline, 0x40000000 one LVAL row, 0 a chain   |
// | 4      | 1    | row number of the (first) LVAL row                        |
// | 5      | 3    | page number of the (first) LVAL row, little-endian        |
// | 8      | 4    | 0 (Access stores an unexplained value for chains)         |
// | 12     | ...  | inline kind only: the data                                |
//
// LVAL rows live on data pages whose owner field reads "LVAL". In a chain,
// each row starts with a 4-byte row pointer to the next row (0 on the last),
// followed by a chunk of data; the length in the pointer says how many bytes
// of the last chunk count. Access chains even small values, so the reader
// accepts every kind regardless of size.
#pragma once

#include "PageView.h"
#include "Value.h"

#include <cstdint>

namespace jet {

class Pager;

class LongValues {
public:
    static constexpr std::size_t kPointerSize = 12;
    static constexpr std::uint32_t kKindMask = 0xC0000000;
    static constexpr std::uint32_t kKindInline = 0x80000000;
    static constexpr std::uint32_t kKindSingleRow = 0x40000000;
    static constexpr std::uint32_t kKindChain = 0x00000000;
    static constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
    static constexpr std::size_t kChainHeaderSize = 4;

    explicit LongValues(const Pager& pager) : m_pager(pager) {}

    // The data a pointer refers to. value = the whole variable value from the
    // row (pointer + inline data), as a view of the row so errors name the page.
    Bytes Read(const PageView& value) const;

private:
    const Pager& m_pager;
};

} // namespace jet
