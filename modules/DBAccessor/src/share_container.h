// Conversions between text dictionaries, tables of cells and flat text vectors.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "share_file.h"

// Ordered map from text to text (key order).
using share_Dict = std::map<std::string, std::string>;

// One row {key, value} per entry, in key order.
share_Rows share_mapToRows(const share_Dict& dict);

// Rows of at least two cells as key -> value (later rows replace earlier values of the same key);
// shorter rows and cells after the second are ignored.
share_Dict share_rowsToMap(const share_Rows& rows);

// Replaces keys and values by the entries' keys and values in key order.
void share_mapToVectors(const share_Dict& dict, std::vector<std::string>& keys, std::vector<std::string>& values);

// Replaces dict by the pairs (keys[i], values[i]) up to the end of the shorter vector; of a
// repeated key the first pair stays.
void share_vectorsToMap(const std::vector<std::string>& keys, const std::vector<std::string>& values, share_Dict& dict);

// Rows of cellsPerRow consecutive texts when that count is above 0 and divides the number of
// texts (no rows for no texts); otherwise one row of all texts.
share_Rows share_vectorToRows(const std::vector<std::string>& texts, int cellsPerRow);

// All cells of all rows, in order.
std::vector<std::string> share_rowsToVector(const share_Rows& rows);
