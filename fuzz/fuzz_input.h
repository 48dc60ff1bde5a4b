// The fuzzer's bytes read as a sequence of small decisions. Past the end every read gives zeros,
// so any input is a complete program of calls; the seed writer (fuzz_seeds.cpp) produces the same
// encoding with FuzzWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        return v;
    }

    // A value below n (n > 0), from one byte when n fits one, else from four.
    uint32_t below(uint32_t n) { return n <= 256 ? byte() % n : u32() % n; }

    // One of the given values.
    template <typename T, size_t N>
    T pick(const T (&values)[N]) {
        return values[below(static_cast<uint32_t>(N))];
    }

    // n bytes into out; zeros past the end of the input.
    void bytes(void* out, size_t n) {
        uint8_t* to = static_cast<uint8_t*>(out);
        const size_t have = pos_ < size_ ? size_ - pos_ : 0;
        const size_t take = n < have ? n : have;
        if (take) std::memcpy(to, data_ + pos_, take);
        if (n > take) std::memset(to + take, 0, n - take);
        pos_ += take;
    }

    // A text of at most max characters (length byte, then the characters).
    std::string text(size_t max) {
        std::string t(below(static_cast<uint32_t>(max + 1)), '\0');
        bytes(&t[0], t.size());
        return t;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The record of (call, type) in a table of item types, or null.
template <typename Record, size_t N, typename Call>
const Record* find_item_type(const Record (&table)[N], Call call, uint32_t type) {
    for (const Record& r : table) {
        if (r.call == call && r.type == type) return &r;
    }
    return nullptr;
}

// An item type for a call: mostly one the table knows for it, else one below `small` or any value.
template <typename Record, size_t N, typename Call>
uint32_t pick_item_type(FuzzInput& in, const Record (&table)[N], Call call, uint32_t small) {
    std::vector<uint32_t> known;
    for (const Record& r : table) {
        if (r.call == call) known.push_back(r.type);
    }
    if (!known.empty() && in.below(4) != 0) return known[in.below(static_cast<uint32_t>(known.size()))];
    return in.below(2) ? in.below(small) : in.u32();
}

// The encoding FuzzInput reads, for writing seeds by hand.
class FuzzWriter {
public:
    FuzzWriter& byte(uint8_t v) {
        out_.push_back(static_cast<char>(v));
        return *this;
    }
    FuzzWriter& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // The choice `index` of a below(n) read. A choice of n or more would be read back as another
    // one (index mod n) and shift the rest of the seed; the seed writer stops on it instead.
    FuzzWriter& below(uint32_t n, uint32_t index) {
        if (index >= n) {
            std::fprintf(stderr, "seed writer: choice %u of a below(%u) read\n", index, n);
            std::abort();
        }
        return n <= 256 ? byte(static_cast<uint8_t>(index)) : u32(index);
    }
    FuzzWriter& bytes(const void* data, size_t n) {
        out_.append(static_cast<const char*>(data), n);
        return *this;
    }
    const std::string& data() const { return out_; }

private:
    std::string out_;
};
