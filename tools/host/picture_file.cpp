// The demo host's picture reader: picture_file.h.
#include "picture_file.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#ifdef CAM3A_HOST_IMAGES
#include <stb/stb_image.h>
#endif

namespace cam3a_demo {

namespace {

#ifdef CAM3A_HOST_IMAGES
// Pixels of a picture the demo accepts (a 16k x 16k frame), so that a broken header cannot ask
// for gigabytes.
constexpr double kMaxImagePixels = 16384.0 * 16384.0;

std::string too_large(const std::string& path, double w, double h) {
    char text[160];
    snprintf(text, sizeof text, ": %.0f x %.0f pixels is beyond the demo's limit of %.0f pixels (16384 x 16384)", w, h,
             kMaxImagePixels);
    return "cannot read image " + path + text;
}

// The size a PNG's header claims (its IHDR chunk comes first), read before the decoder sees it:
// the decoder refuses a size it cannot hold and then reports only that no format matched.
bool png_header_size(FILE* f, double* w, double* h) {
    unsigned char head[24];
    const bool read = fread(head, 1, sizeof head, f) == sizeof head;
    fseek(f, 0, SEEK_SET);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || memcmp(head, kSignature, sizeof kSignature) != 0 || memcmp(head + 12, "IHDR", 4) != 0) return false;
    auto big_endian = [&](int at) {
        return static_cast<double>((static_cast<uint32_t>(head[at]) << 24) | (static_cast<uint32_t>(head[at + 1]) << 16) |
                                   (static_cast<uint32_t>(head[at + 2]) << 8) | head[at + 3]);
    };
    *w = big_endian(16);
    *h = big_endian(20);
    return true;
}

// The size and maximum value a binary PGM or PPM header claims, read before the decoder sees it:
// the decoder keeps each number in an int, so a width of 2^32 wraps to 0 and one of 10^20 to some
// other size, and it takes a maximum value of 0 as a flat picture. Here each number is read
// whole (up to a bound no picture nears). False when the file is no P5 or P6 picture.
bool pnm_header(FILE* f, double* w, double* h, double* maxval) {
    const int first = fgetc(f), kind = fgetc(f);
    const bool magic = first == 'P' && (kind == '5' || kind == '6');
    double values[3] = {0.0, 0.0, 0.0};
    bool read = magic;
    for (double& v : values) {
        if (!read) break;
        int c = fgetc(f);
        // Blanks and comments (from '#' to the line's end) before each number.
        while (c == '#' || isspace(c)) {
            if (c == '#') {
                while (c != EOF && c != '\n' && c != '\r') c = fgetc(f);
            }
            c = fgetc(f);
        }
        read = isdigit(c);
        for (; isdigit(c); c = fgetc(f)) v = std::min(v * 10.0 + (c - '0'), 1e30);
    }
    fseek(f, 0, SEEK_SET);
    if (!read) return false;
    *w = values[0];
    *h = values[1];
    *maxval = values[2];
    return true;
}
#endif

bool ends_with(const std::string& s, const char* tail) {
    const size_t n = strlen(tail);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
    }
    return true;
}

}  // namespace

bool picture_name(const std::string& path) {
    return ends_with(path, ".png") || ends_with(path, ".pgm") || ends_with(path, ".ppm");
}

bool reads_images() {
#ifdef CAM3A_HOST_IMAGES
    return true;
#else
    return false;
#endif
}

bool read_picture(const std::string& path, Picture* out, std::string* why) {
#ifdef CAM3A_HOST_IMAGES
    // Opened without waiting for a writer, so that a FIFO is refused rather than waited on: only a
    // regular file is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) {
        *why = "cannot read image " + path + ": " + strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "cannot read image " + path + ": " + (S_ISDIR(st.st_mode) ? "a folder" : "not a regular file");
        close(fd);
        return false;
    }
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        *why = "cannot read image " + path + ": " + strerror(errno);
        close(fd);
        return false;
    }
    double claimed_w = 0.0, claimed_h = 0.0, maxval = 0.0;
    if (png_header_size(f, &claimed_w, &claimed_h) && claimed_w * claimed_h > kMaxImagePixels) {
        *why = too_large(path, claimed_w, claimed_h);
        fclose(f);
        return false;
    }
    if (pnm_header(f, &claimed_w, &claimed_h, &maxval)) {
        std::string fault;
        if (claimed_w * claimed_h > kMaxImagePixels) {
            fault = too_large(path, claimed_w, claimed_h);
        } else if (claimed_w == 0.0 || claimed_h == 0.0) {
            fault = "cannot read image " + path + ": it has no pixels";
        } else if (maxval < 1.0 || maxval > 65535.0) {
            char text[96];
            snprintf(text, sizeof text, ": its maximum value is %.0f, where a PGM or PPM takes 1..65535", maxval);
            fault = "cannot read image " + path + text;
        }
        if (!fault.empty()) {
            *why = fault;
            fclose(f);
            return false;
        }
    }
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_file(f, &w, &h, &channels)) {
        *why = "cannot read image " + path + ": " + stbi_failure_reason() + " (PNG, binary PGM or binary PPM expected)";
        fclose(f);
        return false;
    }
    if (w <= 0 || h <= 0 || static_cast<double>(w) * h > kMaxImagePixels) {
        *why = w <= 0 || h <= 0 ? "cannot read image " + path + ": it has no pixels" : too_large(path, w, h);
        fclose(f);
        return false;
    }
    // stb reads a PGM or PPM whose pixels are cut short as if the rest were black; refuse it.
    // (Its raster is the file's tail, after a header of at least 7 bytes.)
    const int first = fgetc(f);
    fseek(f, 0, SEEK_END);
    const double size = static_cast<double>(ftell(f));
    fseek(f, 0, SEEK_SET);
    const double raster = static_cast<double>(w) * h * channels * (stbi_is_16_bit_from_file(f) ? 2 : 1);
    if (first == 'P' && size < raster + 7) {
        *why = "cannot read image " + path + ": the file ends before its pixels do";
        fclose(f);
        return false;
    }
    unsigned char* pixels = stbi_load_from_file(f, &w, &h, &channels, 3);
    fclose(f);
    if (!pixels) {
        *why = "cannot read image " + path + ": " + stbi_failure_reason();
        return false;
    }
    out->w = w;
    out->h = h;
    out->rgb = std::unique_ptr<unsigned char, void (*)(void*)>(pixels, stbi_image_free);
    return true;
#else
    (void)out;
    *why = "cannot read image " + path + ": this build reads no images (libstb-dev was not found)";
    return false;
#endif
}

}  // namespace cam3a_demo
