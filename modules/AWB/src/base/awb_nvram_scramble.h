// The scrambled storage of the AI-map and sun-assist NVRAM word arrays. A block keeps a 32-bit
// key word beside its words: AWB_NVRAM_PLAIN_KEY when the words are stored plain, 0 for a block
// that was never written (the assists refuse it), any other value the key the words were
// scrambled with. Scrambling only keeps tuning words from being read as they stand; it protects
// nothing.
#ifndef AWB_NVRAM_SCRAMBLE_H
#define AWB_NVRAM_SCRAMBLE_H

#include <cstdint>

// Key word of a block stored plain.
constexpr uint32_t AWB_NVRAM_PLAIN_KEY = 0x504C4E00u;

// Scrambles count words of src into dst. A key word that is 0 or the plain marker gets a new key
// (stored through key) and the words are scrambled; any other key means the words are scrambled
// already and they are copied unchanged (-1 when src and dst are the same array). 0, or -1 for a
// null pointer or a negative count.
int32_t awb_nvram_scramble(uint32_t* key, const uint32_t* src, int32_t count, uint32_t* dst);
// Writes count plain words to dst: a plain block is copied (-1 when src and dst are the same
// array), any other key word undoes the scrambling. Afterwards the key word is the plain marker.
// 0, or -1 for a null pointer or a negative count; dst is untouched on -1.
int32_t awb_nvram_descramble(uint32_t* key, const uint32_t* src, int32_t count, uint32_t* dst);
// A new key from the local time and the scrambler's own random words (the C library's rand()
// sequence is left alone); never 0 nor the plain marker.
uint32_t awb_nvram_make_key();
// The key of a moment: the local-time fields of wall_seconds, each in its own bit range, mixed
// with a random word; a result of 0 or the plain marker is replaced by another.
uint32_t awb_nvram_key_of(int64_t wall_seconds, uint32_t random);
// The sum of the key word's four bytes; modulo 256, then modulo 23, it is the first shift row.
uint32_t awb_nvram_key_row(uint32_t key);

#endif  // AWB_NVRAM_SCRAMBLE_H
