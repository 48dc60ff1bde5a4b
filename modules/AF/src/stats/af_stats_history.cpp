// How much the picture in the G-histogram window changed: the green profile and the 256-bin
// histogram of this frame against earlier frames and a reference, and the histories behind them.
#include <string.h>

#include "af_log.h"
#include "af_stats_frame.h"

namespace {

constexpr int32_t kBins = 256;

// 1,000 x the squared correlation of x and y about the means mx and my: 1,000 for the same shape,
// mirrored or not, and when either series is flat. The ratios are taken one at a time so that
// identical sums give exactly 1 and large sums do not overflow.
template <typename T>
int32_t similarity(const T* x, const T* y, int32_t n, float mx, float my) {
    float sxy = 0.0f, sxx = 0.0f, syy = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float dx = static_cast<float>(x[i]) - mx, dy = static_cast<float>(y[i]) - my;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    if (sxx == 0.0f || syy == 0.0f) return 1000;
    const float r = (sxy / sxx) * (sxy / syy);
    return static_cast<int32_t>(r * 1000.0f);
}

float mean(const int32_t* x, int32_t n) {
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) sum += static_cast<float>(x[i]);
    return n > 0 ? sum / static_cast<float>(n) : 0.0f;
}

int32_t max_diff(const int32_t* x, int32_t n, float m) {
    float best = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        const float d = static_cast<float>(x[i]) > m ? static_cast<float>(x[i]) - m : m - static_cast<float>(x[i]);
        if (d > best) best = d;
    }
    return static_cast<int32_t>(best);
}

// Maximum difference, then similarity with the previous, two-ago, three-ago and reference
// entries of the same part of the profile.
void compare_part(const af_Stats_Data* s, int32_t from, int32_t n, int32_t out[5], float* m) {
    const int32_t* cur = s->profile + from;
    *m = mean(cur, n);
    out[0] = max_diff(cur, n, *m);
    for (int32_t h = 0; h < 4; ++h) {
        const int32_t* old = s->fv_history[h] + from;
        out[1 + h] = similarity(cur, old, n, *m, mean(old, n));
    }
}

}  // namespace

int32_t calHistogramData(af_Stats_Data* s) {
    if (!s) return 3;
    const af_StatsRect& r = s->ghist_rect;
    const int32_t c = r.x1 - r.x0 + 1, rows = r.y1 - r.y0 + 1;
    if (c > s->limit_x) {
        AF_LOG("[div0] asc_x_num: %d  upper_limit_width: %d", c, s->limit_x);
        return 3;
    }
    if (rows > s->limit_y) {
        AF_LOG("[div0]asc_y_num: %d  upper_limit_height: %d", rows, s->limit_y);
        return 3;
    }
    if (c + rows > s->limit_x + s->limit_y) {
        AF_LOG("[div0](asc_x_num+asc_y_num): %d  upper_limit_width+upper_limit_height: %d", c + rows,
               s->limit_x + s->limit_y);
        return 3;
    }
    const int32_t nc = c < 0 ? 0 : c, nr = rows < 0 ? 0 : rows;
    const float m = static_cast<float>(s->geo.tot_num / kBins);
    const int32_t bin1 = similarity(s->hist256, s->hist_history[0], kBins, m, m);
    const int32_t bin2 = similarity(s->hist256, s->hist_history[1], kBins, m, m);
    memcpy(s->hist_history[0], s->hist256, sizeof s->hist256);

    int32_t col[5], row[5];
    float col_mean, row_mean;
    compare_part(s, 0, nc, col, &col_mean);
    compare_part(s, nc, nr, row, &row_mean);
    AF_LOG("[calHistogramData] retH %d, retV %d, CurHist[ %d/%d ", col[1], row[1], col[0], static_cast<int32_t>(col_mean));
    AF_LOG("%d/%d ] ", row[0], static_cast<int32_t>(row_mean));
    AF_LOG("HLR [ %d/%d/%d ] ", col[2], col[3], col[4]);
    AF_LOG("VLR [ %d/%d/%d ] ", row[2], row[3], row[4]);
    AF_LOG("BIN [ %d/%d/%d ] \n", bin1, bin2, static_cast<int32_t>(m));

    const int32_t results[12] = {col[0], row[0], col[1], col[2], col[3], col[4], row[1], row[2], row[3], row[4], bin1, bin2};
    memcpy(s->similarity, results, sizeof results);
    const size_t bytes = static_cast<size_t>(nc + nr) * sizeof(int32_t);
    memcpy(s->fv_history[2], s->fv_history[1], bytes);
    memcpy(s->fv_history[1], s->fv_history[0], bytes);
    memcpy(s->fv_history[0], s->profile, bytes);
    return 0;
}

int32_t Stats_GetHistogram(af_Stats_Data* s, int32_t out[12]) {
    if (!s) return 3;
    const int32_t result = calHistogramData(s);
    if (!out) return 3;
    memcpy(out, s->similarity, sizeof s->similarity);
    return result;
}

void Stats_ClearFVHistory(af_Stats_Data* s) {
    if (s) memset(s->fv_history, 0, sizeof s->fv_history);
}

void Stats_ResetFVHistory(af_Stats_Data* s) {
    if (!s) return;
    for (auto& h : s->fv_history) memcpy(h, s->profile, sizeof s->profile);
}

int32_t Stats_RunHistogramStep(af_Stats_Data* s, const af_Stats_HistoryRequests* requests, int32_t out[12]) {
    if (requests && requests->reset != 0) Stats_ResetFVHistory(s);
    if (requests && requests->clear != 0) Stats_ClearFVHistory(s);
    return Stats_GetHistogram(s, out);
}

void Stats_ClearHistHistory(af_Stats_Data* s) {
    if (s) memset(s->hist_history, 0, sizeof s->hist_history);
}

void Stats_ResetHistHistory(af_Stats_Data* s) {
    if (!s) return;
    for (auto& h : s->hist_history) memcpy(h, s->hist256, sizeof s->hist256);
}
