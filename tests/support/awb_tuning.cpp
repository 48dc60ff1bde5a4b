/*
 * Keeps a tuning block as raw bytes addressed by offset and writes tuning records into the
 * parameter database. The block's constructor fills a valid starting state, which tests adjust
 * through chained setters. storeNormalGroup copies stretches of the block into the normal group's
 * record by member name, while storeGroup takes a group's record as plain bytes. Both end in
 * cam3a_test::storeSetRecord, with the set id selecting the row.
 */
#include "awb_tuning.h"

#include <cstring>
#include <memory>

#include "awb_db_DBHandle.h"
#include "db_handle_fixture.h"

namespace awb_tuning {

NvramBlock::NvramBlock() : bytes_(kNvramSize, 0) {
    gain(kD65Gain, 600, 512, 700);
    word(kSlopeDenominator, 256);
    // Five gain triples; their 60 bytes from 436 end at 496, where kAwbArea begins.
    const int32_t spat[15] = {620, 512, 680, 640, 512, 660, 600, 512, 700, 700, 512, 600, 720, 512, 580};
    for (size_t i = 0; i < 15; ++i) word(kSpatGain + 4 * i, spat[i]);
    word(kRotationUnit, 256);
    for (size_t i = 0; i < 8 * 23 * 3; ++i) word(kPreferGain + 4 * i, 512);
    // These 258 words run from 9656 to 10688, exactly the end of the "prefercolor" stretch (8084 +
    // 2604).
    for (size_t i = 0; i < 3 * 86; ++i) word(kPreferGains + 4 * i, 512);
}

// The offset is not checked: offset + 4 must stay within kNvramSize. Copying with memcpy avoids
// any alignment demand on the byte buffer.
NvramBlock& NvramBlock::word(size_t offset, int32_t value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof(value));
    return *this;
}

NvramBlock& NvramBlock::gain(size_t offset, int32_t r, int32_t g, int32_t b) {
    return word(offset, r).word(offset + 4, g).word(offset + 8, b);
}

int32_t NvramBlock::word(size_t offset) const {
    int32_t v;
    std::memcpy(&v, bytes_.data() + offset, sizeof(v));
    return v;
}

// Copies all 14416 bytes, so awb_nvram must be at least that large.
void NvramBlock::into(awb_init_input_t* in) const { std::memcpy(in->awb_nvram, bytes_.data(), kNvramSize); }

::testing::AssertionResult storeNormalGroup(const std::string& path, int32_t id, const NvramBlock& block,
                                            const std::vector<uint8_t>& colorsensor) {
    auto record = std::make_unique<config::awb_groupnormal_Param>();
    // Each member the NVRAM layout holds, from its place in the block (the extra colours only in
    // part, the NVRAM-only stretches not at all).
    struct Place {
        const char* name;
        size_t offset;
        size_t size;
    };
    // Name, block offset and byte count. The stretches run end to end (0 + 72 = 72, 72 + 12 = 84)
    // except for two gaps, 10968 to 13872 and 14368 to 14384, whose bytes never reach the record.
    // The last one ends at 14416, which is kNvramSize.
    static const Place kPlaces[] = {
        {"otpgain", 0, 72},          {"tuningunitgain", 72, 12},  {"d65gain", 84, 12},        {"otpvalue", 96, 96},
        {"calibrate", 192, 244},     {"spatgain", 436, 60},       {"awbarea", 496, 128},      {"pwb", 624, 240},
        {"cct", 864, 40},            {"nonbayer", 904, 76},       {"linearaao", 980, 8},      {"prefergain", 988, 2208},
        {"spatpredictor", 3196, 72}, {"temporalpredictor", 3268, 80}, {"noisereduce", 3348, 684},
        {"sunset", 4032, 32},        {"subwinf", 4064, 36},       {"subwincwf", 4100, 36},    {"extracolor", 4136, 1920},
        {"excludecolor", 6056, 352}, {"sky", 6408, 108},          {"nonneutral", 6516, 84},   {"dayprob", 6600, 736},
        {"p1", 7336, 736},           {"convergency", 8072, 12},   {"prefercolor", 8084, 2604}, {"refinement", 10688, 104},
        {"statlimit", 10792, 176},   {"statsmooth", 13872, 56},   {"paneldamping", 13928, 112}, {"chip", 14040, 12},
        {"pbweight", 14052, 296},    {"oneshot", 14348, 12},      {"mwb", 14360, 8},          {"info", 14384, 32},
    };
    auto* bytes = reinterpret_cast<uint8_t*>(record.get());
#define AWB_TUNING_OFFSET(G, name, size, offset) {#name, offset},
    struct Member {
        const char* name;
        size_t offset;
    };
    // The member-list macro expands to one name and record offset per member, so the record side
    // follows the group's own definition.
    static const Member kMembers[] = {AWB_GROUPNORMAL_MEMBERS(AWB_TUNING_OFFSET, groupnormal)};
#undef AWB_TUNING_OFFSET
    for (const Place& place : kPlaces) {
        for (const Member& member : kMembers) {
            // Pairs a stretch with its member by exact name. A name without a partner is skipped
            // silently, so renaming a member means renaming it in kPlaces too, and a stretch's
            // size must fit its member.
            if (std::strcmp(member.name, place.name) == 0) {
                std::memcpy(bytes + member.offset, block.data() + place.offset, place.size);
            }
        }
    }
    for (const Member& member : kMembers) {
        if (std::strcmp(member.name, "colorsensor") != 0) continue;
        // The colour-sensor record has no place in the block, so it comes from the caller. Its
        // length is checked before copying, as a longer one would run into the members behind it.
        if (colorsensor.size() > sizeof(record->colorsensor)) {
            return ::testing::AssertionFailure() << "the colour-sensor record holds " << sizeof(record->colorsensor);
        }
        if (!colorsensor.empty()) std::memcpy(bytes + member.offset, colorsensor.data(), colorsensor.size());
    }
    return cam3a_test::storeSetRecord(path, "awb_groupnormal_Param", awb_param_mapGroupNormal, id, *record);
}

namespace {

// R is deduced from the binding function, which ties the size limit and the column mapping to the
// same record type.
template <class R>
::testing::AssertionResult store_whole(const std::string& path, const char* table,
                                       void (*bind)(R*, vaultrix::ColumnMap&), int32_t id,
                                       const std::vector<uint8_t>& bytes) {
    if (bytes.size() > sizeof(R)) return ::testing::AssertionFailure() << table << " holds " << sizeof(R) << " bytes";
    auto record = std::make_unique<R>();
    std::memset(record.get(), 0, sizeof(R));
    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(record.get(), bytes.data(), bytes.size());
    return cam3a_test::storeSetRecord(path, table, bind, id, *record);
}

}  // namespace

::testing::AssertionResult storeGroup(const std::string& path, const std::string& group, int32_t id,
                                      const std::vector<uint8_t>& bytes) {
    if (group == "grouphwstat") {
        return store_whole(path, "awb_grouphwstat_Param", awb_param_mapGroupHwstat, id, bytes);
    }
    if (group == "groupaisa") return store_whole(path, "awb_groupaisa_Param", awb_param_mapGroupAisa, id, bytes);
    if (group == "groupaima") return store_whole(path, "awb_groupaima_Param", awb_param_mapGroupAima, id, bytes);
    if (group == "grouphdrwb") return store_whole(path, "awb_grouphdrwb_Param", awb_param_mapGroupHdrwb, id, bytes);
    if (group == "grouplite") return store_whole(path, "awb_grouplite_Param", awb_param_mapGroupLite, id, bytes);
    // "groupnormal" ends here as well, since that group goes through storeNormalGroup.
    return ::testing::AssertionFailure() << "no group " << group;
}

}  // namespace awb_tuning
