// Reads the dynamic symbol table of a shared library file (ELF32 or ELF64, little-endian), so
// the export check works for every target the libraries are built for.
#pragma once

#include <set>
#include <string>

// Names of the symbols the file defines and exports (global or weak, not undefined, default or
// protected visibility). Returns false and fills `error` when the file cannot be read as ELF.
bool elf_definedDynamicSymbols(const std::string& path, std::set<std::string>& names, std::string& error);
