/*
 * Dense row-major double matrices, with their storage management and the algebra built on it.
 * Resize is the one place that picks storage, and copy, transpose, multiply, inverse and minor all
 * get their target's shape through it. The inverse builds an augmented work matrix, eliminates
 * column by column with the pivot and row-swap helpers, and then copies out the right half. The
 * determinant recurses through minors. A fresh record must be cleared before its first resize,
 * because resize reads the old data pointer and ownership flag.
 */
#include "af_search_Matrix.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// No bounds check: callers keep r and c inside the dimensions. With 3 columns, (1, 2) is element 1
// * 3 + 2 = 5. The casts keep the product out of 32-bit arithmetic.
double& at(af_search_Matrix* m, int32_t r, int32_t c) {
    return m->data[static_cast<size_t>(r) * static_cast<size_t>(m->columns) + static_cast<size_t>(c)];
}
double at(const af_search_Matrix* m, int32_t r, int32_t c) {
    return m->data[static_cast<size_t>(r) * static_cast<size_t>(m->columns) + static_cast<size_t>(c)];
}

size_t elements(const af_search_Matrix* m) {
    return static_cast<size_t>(m->rows) * static_cast<size_t>(m->columns);
}

}  // namespace

// Bad arguments give an empty matrix instead of an error code. Returning by value works here
// because data points at the caller's storage, not into the record's own buffer.
af_search_Matrix af_search_matWrap(double* data, int32_t rows, int32_t columns) {
    af_search_Matrix m;
    af_search_matClear(&m);
    const int64_t n = static_cast<int64_t>(rows) * columns;
    if (!data || rows <= 0 || columns <= 0 || n > INT32_MAX) return m;
    m.rows = rows;
    m.columns = columns;
    m.data = data;
    m.capacity = static_cast<int32_t>(n);
    return m;
}

int32_t af_search_matClear(af_search_Matrix* m) {
    if (!m) return InvalidParam;
    // This drops the pointer as well, so a matrix that owns heap storage has to go through release
    // instead.
    std::memset(m, 0, sizeof *m);
    return Success;
}

int32_t af_search_matResize(af_search_Matrix* m, int32_t rows, int32_t columns) {
    if (!m || rows <= 0 || columns <= 0) return InvalidParam;
    const int64_t n = static_cast<int64_t>(rows) * columns;
    // Elements stay where they were in the flat storage and are not zeroed, so after a reshape
    // they hold stale values until the caller writes them.
    if (m->data && n <= m->capacity) {
        m->rows = rows;
        m->columns = columns;
        return Success;
    }
    // Wrapped and inline storage is merely dropped. From here on the old contents are gone, and a
    // failure below leaves the matrix empty.
    if (m->ownsHeap) std::free(m->data);
    std::memset(m, 0, sizeof *m);
    // The capacity is an int32: more elements than that cannot be had.
    if (n > INT32_MAX) return InsufficientMemory;
    double* data = m->buffer;
    if (n > af_search_kMatInline) {
        data = static_cast<double*>(std::calloc(static_cast<size_t>(n), sizeof(double)));
        if (!data) return InsufficientMemory;
        m->ownsHeap = 1;
    }
    m->data = data;
    // Capacity is the requested count, even for the inline buffer. A 2 x 2 matrix has capacity 4,
    // so growing it to 3 x 3 takes the path above again and gets the same buffer, now zeroed.
    m->capacity = static_cast<int32_t>(n);
    m->rows = rows;
    m->columns = columns;
    return Success;
}

int32_t af_search_matRelease(af_search_Matrix* m) {
    if (!m) return InvalidParam;
    if (m->ownsHeap) std::free(m->data);
    return af_search_matClear(m);
}

int32_t af_search_matIsEmpty(const af_search_Matrix* m) {
    // Storage that does not hold the dimensions counts as none: nothing reads past it.
    return !m || !m->data || m->rows <= 0 || m->columns <= 0 ||
           static_cast<int64_t>(m->rows) * m->columns > m->capacity;
}

size_t af_search_matByteSize(const af_search_Matrix* m) {
    return af_search_matIsEmpty(m) ? 0 : elements(m) * sizeof(double);
}

int32_t af_search_matFill(af_search_Matrix* m, const double* data) {
    if (af_search_matIsEmpty(m)) return InvalidParam;
    if (data) {
        std::memcpy(m->data, data, af_search_matByteSize(m));
    } else {
        std::memset(m->data, 0, af_search_matByteSize(m));
    }
    return Success;
}

int32_t af_search_matSameSize(const af_search_Matrix* a, const af_search_Matrix* b) {
    return a && b && a->rows == b->rows && a->columns == b->columns;
}

int32_t af_search_matCopy(const af_search_Matrix* source, af_search_Matrix* target) {
    if (!source || !target) return InvalidParam;
    if (source == target) return Success;
    if (af_search_matIsEmpty(source)) return af_search_matRelease(target);
    // Equal dimensions alone do not prove that the target has storage to hold them, hence the
    // second test.
    if (!af_search_matSameSize(source, target) || af_search_matIsEmpty(target)) {
        const int32_t r = af_search_matResize(target, source->rows, source->columns);
        if (r != Success) return r;
    }
    return af_search_matFill(target, source->data);
}

int32_t af_search_matTranspose(const af_search_Matrix* a, af_search_Matrix* target) {
    // The target may not be the source: resizing would change the dimensions while they are still
    // being read.
    if (af_search_matIsEmpty(a) || !target || target == a) return InvalidParam;
    const int32_t r = af_search_matResize(target, a->columns, a->rows);
    if (r != Success) return r;
    for (int32_t i = 0; i < a->rows; ++i) {
        for (int32_t j = 0; j < a->columns; ++j) at(target, j, i) = at(a, i, j);
    }
    return Success;
}

int32_t af_search_matMultiply(const af_search_Matrix* a, const af_search_Matrix* b, af_search_Matrix* target) {
    if (af_search_matIsEmpty(a) || af_search_matIsEmpty(b) || !target || target == a || target == b) {
        return InvalidParam;
    }
    if (a->columns != b->rows) return InvalidParam;
    const int32_t r = af_search_matResize(target, a->rows, b->columns);
    if (r != Success) return r;
    // The sums accumulate in place, and a resize that kept its storage leaves old values there.
    af_search_matFill(target, nullptr);
    for (int32_t i = 0; i < a->rows; ++i) {
        for (int32_t j = 0; j < b->columns; ++j) {
            double& sum = at(target, i, j);
            for (int32_t k = 0; k < a->columns; ++k) sum = std::fma(at(a, i, k), at(b, k, j), sum);
        }
    }
    return Success;
}

// For [1 2; 3 4] the terms are 1 * 4 and -(2 * 3), giving -2. Minors up to 4 x 4 (16 elements) fit
// the inline buffer, so orders up to 5 need no heap.
double af_search_matDeterminant(const af_search_Matrix* a) {
    if (af_search_matIsEmpty(a) || a->rows != a->columns) return 0.0;
    if (a->rows == 1) return a->data[0];
    double det = 0.0;
    double sign = 1.0;
    for (int32_t j = 0; j < a->columns; ++j) {
        af_search_Matrix minor;
        af_search_matClear(&minor);
        if (af_search_matMinor(a, &minor, 0, j) != Success) {
            af_search_matRelease(&minor);
            return std::numeric_limits<double>::quiet_NaN();
        }
        det += sign * at(a, 0, j) * af_search_matDeterminant(&minor);
        af_search_matRelease(&minor);
        sign = -sign;
    }
    return det;
}

// For [0 2; 4 0] the determinant is -8. The zero pivot swaps the rows to [4 0 | 0 1] and [0 2 | 1
// 0], and dividing by the diagonal leaves the inverse [0 0.25; 0.5 0] on the right.
int32_t af_search_matInverse(const af_search_Matrix* a, af_search_Matrix* target) {
    if (af_search_matIsEmpty(a) || a->rows != a->columns || !target) return InvalidParam;
    if (af_search_matDeterminant(a) == 0.0) return Fail;
    const int32_t n = a->rows;
    af_search_Matrix work;  // [a | I]
    af_search_matClear(&work);
    int32_t r = af_search_matResize(&work, n, 2 * n);
    if (r != Success) return r;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            at(&work, i, j) = at(a, i, j);
            at(&work, i, n + j) = i == j ? 1.0 : 0.0;
        }
    }
    for (int32_t j = 0; j < n; ++j) {
        if (af_search_matFixPivot(&work, j) != Success) {
            af_search_matRelease(&work);
            return Fail;
        }
        const double pivot = at(&work, j, j);
        for (int32_t k = 0; k < n; ++k) {
            if (k == j) continue;
            // Taken before the row loop, which overwrites this element when c reaches j.
            const double f = at(&work, k, j) / pivot;
            for (int32_t c = 0; c < 2 * n; ++c) at(&work, k, c) -= f * at(&work, j, c);
        }
    }
    // The left half is now diagonal. Scaling each row to 1 was put off until here; d is held in a
    // local because the loop overwrites the diagonal element.
    for (int32_t i = 0; i < n; ++i) {
        const double d = at(&work, i, i);
        for (int32_t c = 0; c < 2 * n; ++c) at(&work, i, c) /= d;
    }
    // The target is first touched here, after the last read of a, which is what lets both be the
    // same matrix.
    r = af_search_matResize(target, n, n);
    if (r == Success) {
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) at(target, i, j) = at(&work, i, n + j);
        }
    }
    af_search_matRelease(&work);
    return r;
}

int32_t af_search_matSwapRows(af_search_Matrix* a, int32_t i, int32_t j) {
    if (af_search_matIsEmpty(a) || i < 0 || j < 0 || i >= a->rows || j >= a->rows) return InvalidParam;
    // Whole rows move, so in an augmented matrix the right half stays in step with the left.
    for (int32_t c = 0; c < a->columns; ++c) {
        const double t = at(a, i, c);
        at(a, i, c) = at(a, j, c);
        at(a, j, c) = t;
    }
    return Success;
}

int32_t af_search_matFixPivot(af_search_Matrix* a, int32_t j) {
    if (af_search_matIsEmpty(a) || j < 0 || j >= a->rows || j >= a->columns) return InvalidParam;
    if (at(a, j, j) != 0.0) return Success;
    const int32_t r = af_search_matPivotRow(a, j, a->rows, j);
    // The pivot search also returns a row when the whole column is 0, so the value itself has to
    // be checked.
    if (r < 0 || at(a, r, j) == 0.0) return Fail;
    return af_search_matSwapRows(a, j, r);
}

int32_t af_search_matPivotRow(const af_search_Matrix* a, int32_t start, int32_t count, int32_t column) {
    if (af_search_matIsEmpty(a) || start < 0 || count > a->rows || column < 0 || column >= a->columns) return -1;
    int32_t best = -1;
    double largest = 0.0;
    for (int32_t r = start; r < count; ++r) {
        const double v = std::fabs(at(a, r, column));
        // The first row is taken whatever its value; later ones must be strictly larger.
        // Magnitudes 0, 5, 5 from row 0 give row 1.
        if (best < 0 || v > largest) {
            best = r;
            largest = v;
        }
    }
    return best;
}

int32_t af_search_matMinor(const af_search_Matrix* a, af_search_Matrix* target, int32_t i, int32_t j) {
    if (af_search_matIsEmpty(a) || !target || target == a || a->rows < 2 || a->columns < 2 || i < 0 || j < 0 ||
        i >= a->rows || j >= a->columns) {
        return InvalidParam;
    }
    const int32_t r = af_search_matResize(target, a->rows - 1, a->columns - 1);
    if (r != Success) return r;
    int32_t tr = 0;
    for (int32_t sr = 0; sr < a->rows; ++sr) {
        if (sr == i) continue;
        int32_t tc = 0;
        for (int32_t sc = 0; sc < a->columns; ++sc) {
            // The target column advances only on a copy, closing the gap: with j = 1, source
            // columns 0 and 2 land in 0 and 1. Rows do the same through tr.
            if (sc != j) at(target, tr, tc++) = at(a, sr, sc);
        }
        ++tr;
    }
    return Success;
}
