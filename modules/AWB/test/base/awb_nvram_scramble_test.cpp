// The NVRAM word scrambler: what the assists store scrambled comes back whole, the reserved key
// words never come out of the key maker, and the host's own random sequence is left alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/awb_nvram_scramble.h"
#include "base/awb_utility.h"

namespace {

std::vector<uint32_t> pattern(int32_t n) {
    std::vector<uint32_t> words(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) words[i] = 0x01020304u * static_cast<uint32_t>(i + 1) ^ 0xA5000000u;
    return words;
}

// Even and odd counts (an odd count has a middle word that pairs with none), empty arrays, and
// a block as large as the sun assist's; in place and into another array.
TEST(AwbNvramScramble, RoundTripsRestoreTheWords) {
    for (const int32_t n : {0, 1, 2, 3, 1001, 1999}) {
        for (const bool in_place : {false, true}) {
            // One word more than the count in each array: nothing past the count is touched.
            std::vector<uint32_t> plain = pattern(n + 1);
            plain[static_cast<size_t>(n)] = 0xDEADBEEFu;
            std::vector<uint32_t> scrambled = plain;
            std::vector<uint32_t> back(static_cast<size_t>(n) + 1, 0xDEADBEEFu);
            uint32_t key = AWB_NVRAM_PLAIN_KEY;
            ASSERT_EQ(awb_nvram_scramble(&key, plain.data(), n, scrambled.data()), 0) << n;
            EXPECT_NE(key, 0u) << n;
            EXPECT_NE(key, AWB_NVRAM_PLAIN_KEY) << n;
            if (n > 2) {
                EXPECT_NE(scrambled, plain) << n;
            }
            uint32_t* dst = in_place ? scrambled.data() : back.data();
            ASSERT_EQ(awb_nvram_descramble(&key, scrambled.data(), n, dst), 0) << n;
            EXPECT_EQ(std::vector<uint32_t>(dst, dst + n + 1), plain) << n << (in_place ? " in place" : "");
            EXPECT_EQ(key, AWB_NVRAM_PLAIN_KEY) << n;
        }
    }
}

// A key word of 0 (never written) is scrambled like a plain block; a key word that is already a
// key means the words are scrambled already and are copied as they stand.
TEST(AwbNvramScramble, ScramblerTakesZeroAsPlainAndCopiesScrambledBlocks) {
    const std::vector<uint32_t> plain = pattern(9);
    std::vector<uint32_t> out(9);
    uint32_t key = 0;
    ASSERT_EQ(awb_nvram_scramble(&key, plain.data(), 9, out.data()), 0);
    EXPECT_NE(key, 0u);
    EXPECT_NE(out, plain);
    const uint32_t given = key;
    std::vector<uint32_t> copy(9);
    ASSERT_EQ(awb_nvram_scramble(&key, out.data(), 9, copy.data()), 0);
    EXPECT_EQ(copy, out);
    EXPECT_EQ(key, given);
}

// Null pointers and plain copies onto the same array are refused and touch nothing; overlapping
// arrays are copied whole, as memmove would.
TEST(AwbNvramScramble, RefusalsAndOverlappingCopies) {
    std::vector<uint32_t> words = pattern(8);
    std::vector<uint32_t> dst(8, 7);
    uint32_t key = AWB_NVRAM_PLAIN_KEY;
    EXPECT_EQ(awb_nvram_descramble(nullptr, words.data(), 8, dst.data()), -1);
    EXPECT_EQ(awb_nvram_descramble(&key, nullptr, 8, dst.data()), -1);
    EXPECT_EQ(awb_nvram_descramble(&key, words.data(), 8, nullptr), -1);
    EXPECT_EQ(awb_nvram_scramble(nullptr, words.data(), 8, dst.data()), -1);
    EXPECT_EQ(awb_nvram_descramble(&key, words.data(), -1, dst.data()), -1);
    EXPECT_EQ(dst, std::vector<uint32_t>(8, 7));

    EXPECT_EQ(awb_nvram_descramble(&key, words.data(), 8, words.data()), -1);
    EXPECT_EQ(key, AWB_NVRAM_PLAIN_KEY);
    uint32_t scrambled_key = 0x12345678u;
    EXPECT_EQ(awb_nvram_scramble(&scrambled_key, words.data(), 8, words.data()), -1);

    // Plain block shifted two words up and two words down within one array.
    const std::vector<uint32_t> plain = pattern(8);
    std::vector<uint32_t> buf(12, 0);
    std::copy(plain.begin(), plain.end(), buf.begin());
    ASSERT_EQ(awb_nvram_descramble(&key, buf.data(), 8, buf.data() + 2), 0);
    EXPECT_EQ(std::vector<uint32_t>(buf.begin() + 2, buf.begin() + 10), plain);
    ASSERT_EQ(awb_nvram_descramble(&key, buf.data() + 2, 8, buf.data()), 0);
    EXPECT_EQ(std::vector<uint32_t>(buf.begin(), buf.begin() + 8), plain);
}

int64_t g_wall = 0;
int64_t injected_wall() { return g_wall; }

// A key that came out 0 or the plain marker would make an assist refuse the block or take the
// scrambled words as tuning: the maker replaces either, whatever the clock and the random word.
TEST(AwbNvramScramble, KeysAreNeverReserved) {
    for (int64_t t = 0; t < 400 * 86400; t += 86400 / 7 + 13) {
        for (const uint32_t random : {0u, 1u, 0xFFFFFFFFu}) {
            const uint32_t fields = awb_nvram_key_of(t, 0);
            EXPECT_NE(awb_nvram_key_of(t, random), 0u);
            EXPECT_NE(awb_nvram_key_of(t, random), AWB_NVRAM_PLAIN_KEY);
            // The random words that would cancel the time fields, or turn them into the marker.
            EXPECT_NE(awb_nvram_key_of(t, fields), 0u) << t;
            EXPECT_NE(awb_nvram_key_of(t, fields ^ AWB_NVRAM_PLAIN_KEY), AWB_NVRAM_PLAIN_KEY) << t;
        }
    }
    awb_utility_set_clocks(nullptr, injected_wall);
    for (g_wall = 0; g_wall < 2000000; g_wall += 997) {
        const uint32_t key = awb_nvram_make_key();
        EXPECT_NE(key, 0u);
        EXPECT_NE(key, AWB_NVRAM_PLAIN_KEY);
    }
    awb_utility_set_clocks(nullptr, nullptr);
}

// The key maker draws its own random words: the host's rand() sequence goes on as if it had not run.
TEST(AwbNvramScramble, HostRandomSequenceIsUntouched) {
    srand(1234);
    const int a = rand(), b = rand(), c = rand();
    srand(1234);
    const int a2 = rand();
    awb_nvram_make_key();
    uint32_t key = 0;
    uint32_t word = 5;
    awb_nvram_scramble(&key, &word, 1, &word);
    const int b2 = rand(), c2 = rand();
    EXPECT_EQ(a2, a);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(c2, c);
}

}  // namespace
