// Property blobs (MSysObjects.LvProp): every table property of every sample
// compared with mdbtools' mdb-prop, and malformed blobs.
#include "Database.h"
#include "OracleReaders.h"
#include "ValueText.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace jet {
namespace {

// mdb-prop's text: "name: X" (or "(none)" for the table), then "\tKey: value".
std::map<std::string, std::map<std::string, std::string>> ParseMdbProp(const std::string& text) {
    std::map<std::string, std::map<std::string, std::string>> sets;
    std::istringstream in(text);
    std::string line, target;
    while (std::getline(in, line)) {
        if (line.rfind("name: ", 0) == 0) {
            target = line.substr(6) == "(none)" ? "" : line.substr(6);
        } else if (!line.empty() && line[0] == '\t') {
            const auto colon = line.find(": ");
            if (colon != std::string::npos) sets[target][line.substr(1, colon - 1)] = line.substr(colon + 2);
        }
    }
    return sets;
}

// Our value as mdb-prop prints it, or nothing for forms it prints differently.
std::optional<std::string> AsMdbProp(const Value& value) {
    if (auto b = std::get_if<bool>(&value)) return std::string(*b ? "yes" : "no");
    if (auto i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (auto s = std::get_if<std::u16string>(&value)) return ToUtf8(*s);
    return std::nullopt;
}

TEST(PropertyMapTest, MatchesMdbPropOnEverySample) {
    const char* files[] = {"testV2000.mdb", "testV2007.accdb", "test2V2003.mdb", "ASampleDatabase.accdb",
                           "DateTestDatabase.mdb", "indexTestV2010.accdb", "longtext.accdb", "currency.accdb"};
    std::size_t compared = 0;
    for (const char* file : files) {
        const std::string path = std::string(LARKSPAN_SAMPLES_DIR) + "/" + file;
        auto db = Database::Open(path);
        for (const CatalogEntry* entry : db->GetCatalog().Tables()) {
            if (entry->IsSystem()) continue;
            const std::string table = ToUtf8(entry->name);
            SCOPED_TRACE(std::string(file) + " " + table);
            auto r = test::RunCommand({"mdb-prop", path, table});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto theirs = ParseMdbProp(r.out);
            const PropertyMap ours = db->GetCatalog().PropertiesOf(*entry);
            ASSERT_EQ(ours.Sets().size(), theirs.size());
            for (const PropertySet& set : ours.Sets()) {
                const std::string target = ToUtf8(set.target);
                ASSERT_TRUE(theirs.count(target)) << target;
                const auto& theirSet = theirs.at(target);
                EXPECT_EQ(set.properties.size(), theirSet.size()) << target;
                for (const Property& p : set.properties) {
                    const std::string name = ToUtf8(p.name);
                    ASSERT_TRUE(theirSet.count(name)) << target << "." << name;
                    if (auto text = AsMdbProp(p.value)) {
                        EXPECT_EQ(*text, theirSet.at(name)) << target << "." << name;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 500u);
}

TEST(PropertyMapTest, ReadsColumnProperties) {
    auto db = Database::Open(std::string(LARKSPAN_SAMPLES_DIR) + "/ASampleDatabase.accdb");
    const PropertyMap map = db->GetCatalog().PropertiesOf(*db->GetCatalog().FindTable(u"Asset Items"));
    const PropertySet* column = map.Column(u"asset no"); // names compare without case
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->Find(u"Description")->value, Value(std::u16string(u"Records the asset number")));
    EXPECT_FALSE(map.ColumnFlag(u"Asset No", u"Required"));
    EXPECT_TRUE(map.ColumnFlag(u"Asset No", u"UnicodeCompression"));
    EXPECT_FALSE(map.ColumnFlag(u"No Such Column", u"Required"));
    EXPECT_EQ(map.Object()->Find(u"DatasheetFontName")->value, Value(std::u16string(u"Arial")));
}

TEST(PropertyMapTest, RejectsMalformedBlobs) {
    // Names block: "Required"; object block with one Yes/No record.
    std::vector<std::uint8_t> good = {'M', 'R', '2', 0,
                                      24, 0, 0, 0, 0x80, 0, 16, 0};
    for (char c : std::string("Required")) {
        good.push_back(static_cast<std::uint8_t>(c));
        good.push_back(0);
    }
    const std::vector<std::uint8_t> objectBlock = {21, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0, 9, 0, 0, 1, 0, 0, 1, 0, 1};
    good.insert(good.end(), objectBlock.begin(), objectBlock.end());
    auto parse = [](const std::vector<std::uint8_t>& blob) {
        return PropertyMap::Parse(PageView(blob, MakePageNo(3), std::make_shared<const std::string>("p.mdb")));
    };
    const PropertyMap map = parse(good);
    ASSERT_NE(map.Object(), nullptr);
    EXPECT_EQ(map.Object()->Find(u"Required")->value, Value(true));

    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    };
    const Case cases[] = {
        {"signature", 0, 'K'},
        {"block longer than the blob", 4, 0xF0},
        {"name runs past its block", 10, 40},
        {"set header too long", 28, 0x7F},
        {"record longer than its block", 40, 30},
        {"unknown name index", 44, 5},
        {"value longer than its record", 46, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto blob = good;
        blob[c.offset] = c.value;
        EXPECT_THROW(parse(blob), CorruptFile);
    }
    EXPECT_TRUE(parse({}).Sets().empty());
}

} // namespace
} // namespace jet
