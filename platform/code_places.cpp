#include "platform/code_places.hpp"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace platform {

namespace {

// The symbol table of one loaded object, inside a read-only mapping of its file that is kept to
// the end of the process.
struct SymbolTable {
  bool tried = false;
  std::uintptr_t bias = 0;
  const char* name = nullptr;  // dlpi_name of the object: the key
  const Elf64_Sym* symbols = nullptr;
  std::size_t count = 0;
  const char* strings = nullptr;
  std::size_t strings_size = 0;
};

constexpr int table_slots = 16;
SymbolTable tables[table_slots];
char own_path[PATH_MAX];

const char* program_path() {
  if (own_path[0] == '\0') {
    const ssize_t n = ::readlink("/proc/self/exe", own_path, sizeof own_path - 1);
    if (n <= 0) return "/proc/self/exe";
    own_path[n] = '\0';
  }
  return own_path;
}

// Whether [offset, offset + size) lies within a file of `file_size` bytes.
bool inside(std::uint64_t offset, std::uint64_t size, std::size_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

// Maps the file and finds its symbol table; false (and nothing kept) when the file is not a
// readable 64-bit ELF file with symbols.
bool load(const char* path, SymbolTable& table) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < static_cast<off_t>(sizeof(Elf64_Ehdr))) {
    ::close(fd);
    return false;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) return false;
  const auto* bytes = static_cast<const unsigned char*>(mapped);
  const auto* header = static_cast<const Elf64_Ehdr*>(mapped);
  const bool elf64 = std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 && header->e_ident[EI_CLASS] == ELFCLASS64 &&
                     header->e_shentsize == sizeof(Elf64_Shdr) &&
                     inside(header->e_shoff, std::uint64_t{header->e_shnum} * sizeof(Elf64_Shdr), size);
  if (elf64) {
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes + header->e_shoff);
    const Elf64_Shdr* chosen = nullptr;
    for (int k = 0; k < header->e_shnum; ++k)  // the full table first, the dynamic one otherwise
      if (sections[k].sh_type == SHT_SYMTAB || (sections[k].sh_type == SHT_DYNSYM && !chosen)) chosen = &sections[k];
    if (chosen && chosen->sh_link < header->e_shnum && inside(chosen->sh_offset, chosen->sh_size, size)) {
      const Elf64_Shdr& strings = sections[chosen->sh_link];
      if (strings.sh_type == SHT_STRTAB && inside(strings.sh_offset, strings.sh_size, size) &&
          chosen->sh_offset % alignof(Elf64_Sym) == 0) {
        table.symbols = reinterpret_cast<const Elf64_Sym*>(bytes + chosen->sh_offset);
        table.count = chosen->sh_size / sizeof(Elf64_Sym);
        table.strings = reinterpret_cast<const char*>(bytes + strings.sh_offset);
        table.strings_size = strings.sh_size;
        return true;
      }
    }
  }
  ::munmap(mapped, size);
  return false;
}

SymbolTable* table_for(const char* name, std::uintptr_t bias, const char* path) {
  for (SymbolTable& t : tables)
    if (t.tried && t.bias == bias && t.name == name) return t.symbols ? &t : nullptr;
  for (SymbolTable& t : tables) {
    if (t.tried) continue;
    t.tried = true;
    t.bias = bias;
    t.name = name;
    return load(path, t) ? &t : nullptr;
  }
  return nullptr;  // more objects than slots: no names for the rest
}

// The function whose extent holds `offset`.
void name_function(const SymbolTable& table, std::uintptr_t offset, CodePlace& place) {
  const Elf64_Sym* best = nullptr;
  for (std::size_t k = 0; k < table.count; ++k) {
    const Elf64_Sym& s = table.symbols[k];
    const int type = ELF64_ST_TYPE(s.st_info);
    if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF || s.st_name >= table.strings_size)
      continue;
    if (s.st_value <= offset && offset - s.st_value < s.st_size && (!best || s.st_value > best->st_value)) best = &s;
  }
  if (!best) return;
  place.function = table.strings + best->st_name;
  place.function_offset = offset - best->st_value;
}

struct Search {
  std::uintptr_t address;
  bool found = false;
  std::uintptr_t bias = 0;
  const char* name = nullptr;
};

int find_object(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<Search*>(data);
  for (int k = 0; k < info->dlpi_phnum; ++k) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[k];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) {
      search->found = true;
      search->bias = info->dlpi_addr;
      search->name = info->dlpi_name;
      return 1;
    }
  }
  return 0;
}

}  // namespace

CodePlace code_place(const void* address, bool return_address) {
  CodePlace place;
  Search search{reinterpret_cast<std::uintptr_t>(address)};
  if (return_address && search.address > 0) --search.address;
  dl_iterate_phdr(find_object, &search);
  if (!search.found) return place;
  // The program itself has an empty name; the vDSO has a name but no file.
  const bool program = search.name == nullptr || search.name[0] == '\0';
  place.object = program ? program_path() : search.name;
  place.offset = reinterpret_cast<std::uintptr_t>(address) - search.bias;
  const char* file = program ? "/proc/self/exe" : search.name;
  if (const SymbolTable* table = table_for(search.name, search.bias, file))
    name_function(*table, search.address - search.bias, place);
  return place;
}

}  // namespace platform
