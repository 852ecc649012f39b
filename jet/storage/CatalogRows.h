// Builders for the rows the engine itself writes into MSysObjects and
// MSysACEs, in the column order of the table's definition.
#pragma once

#include "TableDef.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

namespace jet {

class CatalogRows {
public:
    static constexpr std::int16_t kTypeTable = 1;
    static constexpr std::int16_t kTypeDatabase = 2;
    static constexpr std::int16_t kTypeContainer = 3;

    static std::vector<Value> Object(const TableDef& msysObjects, std::int32_t id, std::int32_t parentId,
                                     const std::u16string& name, std::int16_t type, double date,
                                     const std::optional<Bytes>& owner, std::uint32_t flags,
                                     const Bytes& properties = {});
    static std::vector<Value> Ace(const TableDef& msysAces, std::int32_t objectId, const Bytes& sid,
                                  std::uint32_t rights, bool inheritable);
};

} // namespace jet
