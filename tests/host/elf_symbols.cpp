/*
 * Loads the whole file into memory, checks the identification bytes, and uses the class byte to
 * choose the 32-bit or 64-bit instantiation of one template. That walks the section headers to the
 * first dynamic symbol table and resolves names through its linked string table. Names are added
 * to the caller's set, which is not cleared first.
 */
#include "elf_symbols.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

template <class Ehdr, class Shdr, class Sym>
bool readSymbols(const std::vector<char>& file, std::set<std::string>& names, std::string& error) {
    // Subtracting instead of adding keeps a huge offset from wrapping around: with 100 bytes,
    // offset 90 and length 20 fail because 20 > 10.
    auto fits = [&](uint64_t off, uint64_t len) { return off <= file.size() && len <= file.size() - off; };
    if (!fits(0, sizeof(Ehdr))) { error = "short header"; return false; }
    Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    if (eh.e_shentsize != sizeof(Shdr) || !fits(eh.e_shoff, uint64_t(eh.e_shnum) * sizeof(Shdr))) {
        error = "bad section table";
        return false;
    }
    std::vector<Shdr> sections(eh.e_shnum);
    std::memcpy(sections.data(), file.data() + eh.e_shoff, sections.size() * sizeof(Shdr));
    for (const Shdr& sh : sections) {
        if (sh.sh_type != SHT_DYNSYM) continue;
        // For a symbol table, sh_link is the section index of its string table, so it is bounded
        // before it is used as one.
        if (sh.sh_link >= sections.size() || !fits(sh.sh_offset, sh.sh_size)) { error = "bad dynsym"; return false; }
        const Shdr& strtab = sections[sh.sh_link];
        if (!fits(strtab.sh_offset, strtab.sh_size)) { error = "bad dynstr"; return false; }
        for (uint64_t off = 0; off + sizeof(Sym) <= sh.sh_size; off += sizeof(Sym)) {
            Sym sym;
            std::memcpy(&sym, file.data() + sh.sh_offset + off, sizeof sym);
            // The binding is the high four bits: st_info 0x12 gives 1, STB_GLOBAL.
            const unsigned bind = sym.st_info >> 4;
            const unsigned vis = sym.st_other & 0x3;
            // The st_name bound also keeps the length subtraction below from wrapping.
            if (sym.st_shndx == SHN_UNDEF || sym.st_name == 0 || sym.st_name >= strtab.sh_size) continue;
            if (bind != STB_GLOBAL && bind != STB_WEAK && bind != STB_GNU_UNIQUE) continue;
            if (vis != STV_DEFAULT && vis != STV_PROTECTED) continue;
            const char* name = file.data() + strtab.sh_offset + sym.st_name;
            // strnlen stops at the table's end if a name has no terminator.
            names.insert(std::string(name, strnlen(name, strtab.sh_size - sym.st_name)));
        }
        return true;
    }
    error = "no dynamic symbol table";
    return false;
}

}  // namespace

bool elf_definedDynamicSymbols(const std::string& path, std::set<std::string>& names, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) { error = "cannot open " + path; return false; }
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < EI_NIDENT || std::memcmp(file.data(), ELFMAG, SELFMAG) != 0) { error = "not ELF"; return false; }
    if (file[EI_DATA] != ELFDATA2LSB) { error = "not little-endian"; return false; }
    if (file[EI_CLASS] == ELFCLASS64) return readSymbols<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(file, names, error);
    if (file[EI_CLASS] == ELFCLASS32) return readSymbols<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(file, names, error);
    error = "unknown ELF class";
    return false;
}
