#include "base/awb_nvram_scramble.h"

#include <cstring>
#include <ctime>

#include "base/awb_utility.h"

namespace {

constexpr int32_t kRows = 23;

// Each row names, from the most significant output byte down, the bit offset of the source byte
// that lands there: every row is a permutation of the four bytes (all but the identity), so each
// row can be undone.
constexpr uint8_t kShift[kRows][4] = {
    { 0,  8, 16, 24}, { 0,  8, 24, 16}, { 0, 16,  8, 24}, { 0, 16, 24,  8},
    { 0, 24,  8, 16}, { 0, 24, 16,  8}, { 8,  0, 16, 24}, { 8,  0, 24, 16},
    { 8, 16,  0, 24}, { 8, 16, 24,  0}, { 8, 24,  0, 16}, { 8, 24, 16,  0},
    {16,  0,  8, 24}, {16,  0, 24,  8}, {16,  8,  0, 24}, {16,  8, 24,  0},
    {16, 24,  0,  8}, {16, 24,  8,  0}, {24,  0,  8, 16}, {24,  0, 16,  8},
    {24,  8,  0, 16}, {24,  8, 16,  0}, {24, 16,  0,  8},
};

// Replaces a key that would read as "never written" or "plain".
constexpr uint32_t kKeyReplacement = 0x9E3779B9u;
static_assert(kKeyReplacement != 0 && kKeyReplacement != AWB_NVRAM_PLAIN_KEY &&
                  (kKeyReplacement ^ AWB_NVRAM_PLAIN_KEY) != AWB_NVRAM_PLAIN_KEY,
              "the replacement of a reserved key is no reserved key");

uint32_t scramble_word(uint32_t w, int32_t row) {
    uint32_t out = 0;
    for (int32_t k = 0; k < 4; ++k) out |= ((w >> kShift[row][k]) & 0xFFu) << (8 * (3 - k));
    return out;
}

uint32_t unscramble_word(uint32_t w, int32_t row) {
    uint32_t out = 0;
    for (int32_t k = 0; k < 4; ++k) out |= ((w >> (8 * (3 - k))) & 0xFFu) << kShift[row][k];
    return out;
}

// The row of step i from the first row: an 8-bit sum, then the remainder by the row count.
int32_t row_at(uint32_t first, uint32_t i) { return static_cast<uint8_t>(first + i) % kRows; }

// Reorders and transforms dst in place: the unpaired middle word of an odd count first, then the
// words at i and count - 1 - i exchange places. Scrambling and its undoing walk the same rows.
void permute(uint32_t key, uint32_t* dst, int32_t count, uint32_t (*transform)(uint32_t, int32_t)) {
    uint32_t first = static_cast<uint8_t>(awb_nvram_key_row(key)) % kRows;
    const int32_t half = count / 2;
    if (count % 2 != 0) {
        dst[half] = transform(dst[half], static_cast<int32_t>(first));
        ++first;
    }
    for (int32_t i = 0; i < half; ++i) {
        const int32_t row = row_at(first, static_cast<uint32_t>(i));
        const uint32_t a = dst[i];
        const uint32_t b = dst[count - 1 - i];
        dst[i] = transform(b, row);
        dst[count - 1 - i] = transform(a, row);
    }
}

// The plain copy refuses only the very same array; overlapping arrays are copied as memmove does.
int32_t plain_copy(const uint32_t* src, int32_t count, uint32_t* dst) {
    if (src == dst) return -1;
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
    return 0;
}

// The scrambler's own generator, so that the host's rand() sequence stays as the host left it.
uint32_t next_random() {
    static uint64_t state = 0;
    state += 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(awb_utility_monotonic_ns());
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(z ^ (z >> 31));
}

}  // namespace

uint32_t awb_nvram_key_row(uint32_t key) {
    return (key & 0xFFu) + ((key >> 8) & 0xFFu) + ((key >> 16) & 0xFFu) + (key >> 24);
}

uint32_t awb_nvram_key_of(int64_t wall_seconds, uint32_t random) {
    const time_t t = static_cast<time_t>(wall_seconds);
    struct tm local = {};
    localtime_r(&t, &local);
    const uint32_t fields = (static_cast<uint32_t>(local.tm_sec) & 0x3Fu) |
                            (static_cast<uint32_t>(local.tm_min) & 0x3Fu) << 6 |
                            (static_cast<uint32_t>(local.tm_hour) & 0x1Fu) << 12 |
                            (static_cast<uint32_t>(local.tm_mday) & 0x1Fu) << 17 |
                            (static_cast<uint32_t>(local.tm_mon) & 0x0Fu) << 22 |
                            (static_cast<uint32_t>(local.tm_year) & 0x3Fu) << 26;
    uint32_t key = fields ^ random;
    if (key == 0 || key == AWB_NVRAM_PLAIN_KEY) key ^= kKeyReplacement;
    return key;
}

uint32_t awb_nvram_make_key() { return awb_nvram_key_of(awb_utility_wall_seconds(), next_random()); }

int32_t awb_nvram_scramble(uint32_t* key, const uint32_t* src, int32_t count, uint32_t* dst) {
    if (key == nullptr || src == nullptr || dst == nullptr || count < 0) return -1;
    if (*key != 0 && *key != AWB_NVRAM_PLAIN_KEY) return plain_copy(src, count, dst);
    *key = awb_nvram_make_key();
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
    permute(*key, dst, count, scramble_word);
    return 0;
}

int32_t awb_nvram_descramble(uint32_t* key, const uint32_t* src, int32_t count, uint32_t* dst) {
    if (key == nullptr || src == nullptr || dst == nullptr || count < 0) return -1;
    if (*key == AWB_NVRAM_PLAIN_KEY) return plain_copy(src, count, dst);
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
    permute(*key, dst, count, unscramble_word);
    *key = AWB_NVRAM_PLAIN_KEY;
    return 0;
}
