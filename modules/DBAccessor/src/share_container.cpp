/*
 * Stateless conversions between maps, rows and flat vectors. Functions that return a container
 * build it afresh, while those with output parameters clear the caller's containers before filling
 * them.
 */
#include "share_container.h"

share_Rows share_mapToRows(const share_Dict& dict) {
    share_Rows rows;
    for (const auto& entry : dict) rows.push_back({entry.first, entry.second});
    return rows;
}

share_Dict share_rowsToMap(const share_Rows& rows) {
    share_Dict dict;
    for (const auto& row : rows)
        if (row.size() >= 2) dict[row[0]] = row[1];
    return dict;
}

void share_mapToVectors(const share_Dict& dict, std::vector<std::string>& keys, std::vector<std::string>& values) {
    keys.clear();
    values.clear();
    for (const auto& entry : dict) {
        keys.push_back(entry.first);
        values.push_back(entry.second);
    }
}

void share_vectorsToMap(const std::vector<std::string>& keys, const std::vector<std::string>& values, share_Dict& dict) {
    dict.clear();
    // emplace leaves an existing key alone, so keys {a, a} with values {1, 2} give a -> 1, where
    // share_rowsToMap would end with 2.
    for (size_t i = 0; i < keys.size() && i < values.size(); ++i) dict.emplace(keys[i], values[i]);
}

share_Rows share_vectorToRows(const std::vector<std::string>& texts, int cellsPerRow) {
    share_Rows rows;
    // The sign test comes first because it keeps a zero divisor away from the remainder. Six texts
    // at 3 per row give two rows; five fall through to the single row.
    if (cellsPerRow > 0 && texts.size() % static_cast<size_t>(cellsPerRow) == 0) {
        for (size_t i = 0; i < texts.size(); i += static_cast<size_t>(cellsPerRow))
            rows.emplace_back(texts.begin() + static_cast<long>(i), texts.begin() + static_cast<long>(i) + cellsPerRow);
    } else {
        rows.push_back(texts);
    }
    return rows;
}

std::vector<std::string> share_rowsToVector(const share_Rows& rows) {
    std::vector<std::string> texts;
    for (const auto& row : rows) texts.insert(texts.end(), row.begin(), row.end());
    return texts;
}
