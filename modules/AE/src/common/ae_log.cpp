#include "ae_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

uint32_t ae_log_mask = 0xFFFFFFFFu;

ae_log_line_buffer ae_long_log_line;
ae_prefixed_log_line_buffer ae_prefixed_log_line;

namespace {

// The last usable length of a line: one character is kept for the terminator.
constexpr size_t kLineMax = AE_LOG_LINE_SIZE - 1;

// Pieces of the prefixed line are formatted here first, to learn their length before they go in.
char g_prefixed_scratch[AE_LOG_LINE_SIZE];

// vsnprintf's count as a length: a formatting error counts as nothing written.
size_t formatted_length(int n) { return n < 0 ? 0 : static_cast<size_t>(n); }

}  // namespace

int ae_set_log_mask(int32_t mask) {
    ae_log_mask = static_cast<uint32_t>(mask);
    return 1;
}

void append_log_line(ae_log_line_buffer* buffer, const char* format, ...) {
    // length never exceeds kLineMax, so the room is never negative.
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer->line + buffer->length, kLineMax - buffer->length, format, args);
    va_end(args);
    // The count is what the piece would have taken, so a cut piece is noticed and reported.
    const size_t wanted = buffer->length + formatted_length(n);
    if (wanted >= AE_LOG_LINE_SIZE) {
        AE_LOG("too many log, may lost information %zu > %d", wanted, static_cast<int>(kLineMax));
        buffer->length = kLineMax;
    } else {
        buffer->length = wanted;
    }
    buffer->line[buffer->length] = '\0';
}

void flush_log_line(ae_log_line_buffer* buffer) {
    if (buffer->length == 0) return;
    AE_LOG("%s", buffer->line);
    buffer->length = 0;
}

void set_log_line_prefix(ae_prefixed_log_line_buffer* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer->prefix, sizeof buffer->prefix, format, args);
    va_end(args);
    const size_t length = formatted_length(n);
    buffer->prefix_length = length < sizeof buffer->prefix ? length : sizeof buffer->prefix - 1;
}

void append_prefixed_log_line(ae_prefixed_log_line_buffer* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(g_prefixed_scratch, sizeof g_prefixed_scratch, format, args);
    va_end(args);
    // The piece as it stands in the scratch line: a longer text was cut there.
    size_t piece = formatted_length(n);
    if (piece > kLineMax) piece = kLineMax;
    if (buffer->length + piece >= AE_LOG_LINE_SIZE) {
        AE_LOG("%s%s\n", buffer->prefix, buffer->line);
        buffer->length = 0;
        buffer->line[0] = '\0';
    }
    const size_t room = kLineMax - buffer->length;
    const size_t take = piece < room ? piece : room;
    memcpy(buffer->line + buffer->length, g_prefixed_scratch, take);
    buffer->length += take;
    buffer->line[buffer->length] = '\0';
}

void flush_prefixed_log_line(ae_prefixed_log_line_buffer* buffer) {
    if (buffer->length == 0) return;
    AE_LOG("%s%s", buffer->prefix, buffer->line);
    memset(buffer->line, 0, sizeof buffer->line);
    buffer->length = 0;
}
