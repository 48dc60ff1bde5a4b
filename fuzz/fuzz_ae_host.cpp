// The host and the record readers the libmerrow fuzz targets share (fuzz_ae_host.h).
#include "fuzz_ae_host.h"

#include <stdarg.h>
#include <stdio.h>

#include "ae_stat_layout.h"
#include "fuzz_ae_scene.h"

namespace fuzz_ae {
namespace {

// Formats every line, so that a format that does not match its arguments is caught, and drops it
// (CAM3A_FUZZ_ECHO set in the environment prints it to standard error, for reading a reproducer).
int host_log(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (getenv("CAM3A_FUZZ_ECHO")) fputs(text, stderr);
    return n;
}

// At most 91 characters and the terminator, as the callback's contract says.
int host_get_prop(const char* name, char* value) {
    const auto found = properties().find(name);
    if (found == properties().end()) {
        value[0] = '\0';
        return 0;
    }
    const size_t n = found->second.size() < 91 ? found->second.size() : 91;
    memcpy(value, found->second.data(), n);
    value[n] = '\0';
    return static_cast<int>(n);
}

int host_set_prop(const char* name, const char* value) {
    properties()[name] = std::string(value, strnlen(value, 91));
    return 0;
}

}  // namespace

std::map<std::string, std::string>& properties() {
    static std::map<std::string, std::string> values;
    return values;
}

const ext_func_common kHostFunctions = {host_log, host_get_prop, host_set_prop, host_log};

Tuning& tuning() {
    static Tuning t;
    return t;
}


void fill_word(uint8_t* image, size_t size, uint32_t word) {
    // Doubling copies: a word at a time, the statistics buffers would cost more than the calls.
    const size_t whole = size / 4 * 4;
    if (whole == 0) return;
    memcpy(image, &word, 4);
    for (size_t done = 4; done < whole;) {
        const size_t n = done < whole - done ? done : whole - done;
        memcpy(image + done, image, n);
        done += n;
    }
}

// A record's bytes: a fill and a few words placed at chosen offsets.
void fill(FuzzInput& in, uint8_t* image, size_t size) {
    switch (in.below(kFillModes)) {
        case kFillZero: memset(image, 0, size); break;
        case kFillHead: {
            memset(image, 0, size);
            in.bytes(image, size < 256 ? size : 256);
            break;
        }
        case kFillWord: fill_word(image, size, in.u32()); break;
        default: in.bytes(image, size); break;
    }
    const uint32_t patches = in.below(kMaxPatches + 1);
    for (uint32_t i = 0; i < patches && size >= 4; ++i) {
        const size_t at = static_cast<size_t>(in.below(static_cast<uint32_t>(size / 4))) * 4;
        const uint32_t v = pick_value(in, kWords);
        memcpy(image + at, &v, 4);
    }
}

ext_func_common pick_functions(FuzzInput& in) {
    const uint8_t mask = in.byte();
    return {
        (mask & 1) ? kHostFunctions.log : nullptr,
        (mask & 2) ? kHostFunctions.get_prop : nullptr,
        (mask & 4) ? kHostFunctions.set_prop : nullptr,
        (mask & 8) ? kHostFunctions.logi : nullptr,
    };
}


// A byte count for a buffer behind a record.
uint32_t pick_block_size(FuzzInput& in) {
    switch (in.below(5)) {
        case 0: return 0;
        case 1: return in.below(256);
        case 2: return in.below(4096);
        case 3: return in.below(70000);
        default: return in.pick(kBlockSizes);
    }
}


// A block's bytes: the fill, and in a buffer large enough to be statistics, an AAO grid (bytes 0
// and 1 of the AAO region) of 1..128 blocks a side unless the fill's bytes are kept, then, when
// the grid choice's top bit says so, a scene drawn over the whole buffer on that grid.
void fill_block(FuzzInput& in, uint8_t* block, uint32_t n) {
    fill(in, block, n);
    if (n < AE_STAT_BUFFER_SIZE - 1) return;
    const uint8_t choice = in.byte();
    if (choice % kGridChoices >= kGridKeep) {
        block[AE_STAT_AAO_OFFSET + AE_AAO_GRID_W] = static_cast<uint8_t>(1 + in.below(AE_AAO_GRID_MAX));
        block[AE_STAT_AAO_OFFSET + AE_AAO_GRID_H] = static_cast<uint8_t>(1 + in.below(AE_AAO_GRID_MAX));
    }
    if (choice & kSceneBit) render_v7_stat(read_scene(in, kSceneLevels), block, n);
}


// A declared size for a record of `max` bytes (0 when the receiver's maximum is unknown).
uint32_t pick_size(FuzzInput& in, uint32_t max) {
    const uint32_t m = max ? max : 64;
    switch (in.below(2 * kSizeChoices)) {
        case kSizeZero: return 0;
        case kSizeBelow: return in.below(m);
        case kSizeOneLess: return m - 1;
        case kSizeOneMore: return m + 1;
        case kSizeWords: return (in.below(m / 4 + 1)) * 4;
        case kSizeAbove: return m + in.below(4096);
        case kSizeAny: return in.u32();
        default: return m;
    }
}



}  // namespace fuzz_ae
