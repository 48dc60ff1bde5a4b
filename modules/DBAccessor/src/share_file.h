// Whole-file reads and writes of the shared layers: CSV tables, byte strings, folder listings.
// Results: 0 on success, 1 on failure, unless said otherwise; nothing is logged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A table of text cells: rows of cells.
using share_Rows = std::vector<std::vector<std::string>>;

// Replaces rows by the file's lines (split at line feeds), each cut at "," into cells: "a,b,"
// gives a, b and an empty cell; an empty line gives an empty row. When the file cannot be opened
// rows are left as they were.
int share_readCsv(const char* path, share_Rows& rows);

// Creates or truncates the file and writes each row's cells joined by ",", rows separated by one
// line feed (none after the last). 1 when the file cannot be opened or written completely.
int share_writeCsv(const char* path, const share_Rows& rows);

// Replaces bytes by the whole file. 1 when it cannot be opened, sized or read completely (bytes
// then hold what was read).
int share_readBinary(const char* path, std::string& bytes);

// Creates or truncates the file and writes all bytes. 1 for empty bytes (no file is touched), or
// when the file cannot be opened or written completely.
int share_writeBinary(const char* path, const std::string& bytes);

// The folder's entry names in the order the system lists them, without "." and ".."; empty when
// the folder cannot be opened.
std::vector<std::string> share_listDir(const char* path);

// Reads the four numbers of a raw capture name "<anything>__<w>x<h>_<a>_<b>.raw" into numbers
// (always four; 0 where nothing was read). Each number is the text up to its separator ('x', '_',
// '_', '.') read as a decimal integer (0 when it does not start with one). 0 when all four were
// read; 1 when the name does not end with ".raw", has no "__" or lacks a separator (the numbers
// read so far stay).
int share_parseRawName(const std::string& name, std::vector<int32_t>& numbers);
