// A small dense matrix of doubles (row-major) for the search's least-squares fits.
//
// Small matrices live in the record's own inline buffer; larger ones in caller storage
// (af_search_matWrap) or on the heap. The fits run in the handle's workspace and the inline
// buffer, so the per-frame search allocates nothing. A matrix whose storage is its inline buffer
// points into itself: it is never copied as a record, only through af_search_matCopy.
//
// Operations return a dbResult: 2 for a null or empty argument (a matrix is empty when it has no
// storage or a non-positive dimension), 6 when heap storage cannot be had.
#pragma once

#include <cstddef>
#include <cstdint>

#include "db_Types.h"

enum : int32_t { af_search_kMatInline = 18 };  // a 3 x 6 augmented matrix: the search's largest inverse

struct af_search_Matrix {
    int32_t rows;
    int32_t columns;
    double* data;      // rows x columns elements, row-major
    int32_t capacity;  // elements the storage holds
    int32_t ownsHeap;  // data is heap storage this matrix frees
    double buffer[af_search_kMatInline];
};

// A matrix over caller storage of rows x columns elements; it never frees it.
af_search_Matrix af_search_matWrap(double* data, int32_t rows, int32_t columns);
// Zeroes every field and the inline buffer (forgets, never frees).
int32_t af_search_matClear(af_search_Matrix* m);
// Keeps the storage when its capacity holds rows x columns (only the dimensions change);
// otherwise frees owned heap storage and takes the inline buffer or new heap storage.
int32_t af_search_matResize(af_search_Matrix* m, int32_t rows, int32_t columns);
// Frees owned heap storage and zeroes the matrix.
int32_t af_search_matRelease(af_search_Matrix* m);
// rows x columns x 8; 0 when empty.
size_t af_search_matByteSize(const af_search_Matrix* m);
// Copies rows x columns elements from data, or zeroes them when data is null.
int32_t af_search_matFill(af_search_Matrix* m, const double* data);
// 1 when null or empty.
int32_t af_search_matIsEmpty(const af_search_Matrix* m);
// 1 when both exist with equal dimensions.
int32_t af_search_matSameSize(const af_search_Matrix* a, const af_search_Matrix* b);
// target = source, resized when the dimensions differ; an empty source releases the target.
int32_t af_search_matCopy(const af_search_Matrix* source, af_search_Matrix* target);
// target = a transposed. The target must be another matrix (2 otherwise).
int32_t af_search_matTranspose(const af_search_Matrix* a, af_search_Matrix* target);
// target = a b, each element accumulated by fused multiply-add over k in order, so that results
// do not depend on how a compiler contracts. 2 when a's columns differ from b's rows or the
// target is a or b.
int32_t af_search_matMultiply(const af_search_Matrix* a, const af_search_Matrix* b, af_search_Matrix* target);
// Laplace expansion along the first row (factorial in the order: meant for orders up to 3).
// 0 for an empty or non-square matrix; not finite when a minor's storage cannot be had.
double af_search_matDeterminant(const af_search_Matrix* a);
// target = a inverted by Gauss-Jordan on [a | I]; 1 when a is singular (its determinant exactly
// 0, or no usable pivot), the target then untouched. The target may be a.
int32_t af_search_matInverse(const af_search_Matrix* a, af_search_Matrix* target);

// ---- the row operations of the inverse ----

int32_t af_search_matSwapRows(af_search_Matrix* a, int32_t i, int32_t j);
// When the pivot (j, j) is exactly 0, swaps row j with the row at or below it that has the
// largest magnitude in column j; 1 when that is 0 too or there is no such row.
int32_t af_search_matFixPivot(af_search_Matrix* a, int32_t j);
// The row in start .. count - 1 with the largest magnitude in the column (the first of equals);
// -1 when start >= count or the arguments do not fit the matrix.
int32_t af_search_matPivotRow(const af_search_Matrix* a, int32_t start, int32_t count, int32_t column);
// target = a without row i and column j.
int32_t af_search_matMinor(const af_search_Matrix* a, af_search_Matrix* target, int32_t i, int32_t j);
