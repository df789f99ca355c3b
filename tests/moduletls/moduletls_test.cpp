// Every module the sanitizer tree builds (the plug-ins and the tests' own
// plug-ins) has its thread-local segment aligned so that glibc never starts
// its block 16 bytes past a page boundary, where GCC 12's sanitizer runtime
// takes the heap chunk's header in front of it for glibc's and its leak
// checker crashes at exit.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct TlsSegment {
  uint64_t size;
  uint64_t align;
};

// The PT_TLS program header of a 64-bit little-endian ELF file, if it has one.
std::optional<TlsSegment> ReadTlsSegment(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  Elf64_Ehdr header;
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
      std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
      header.e_phentsize != sizeof(Elf64_Phdr)) {
    *error = "not a 64-bit ELF file";
    return std::nullopt;
  }
  in.seekg(std::streamoff(header.e_phoff));
  for (unsigned i = 0; i < header.e_phnum; ++i) {
    Elf64_Phdr ph;
    if (!in.read(reinterpret_cast<char*>(&ph), sizeof ph)) {
      *error = "program headers cut short";
      return std::nullopt;
    }
    if (ph.p_type == PT_TLS) return TlsSegment{ph.p_memsz, ph.p_align};
  }
  return std::nullopt;
}

std::vector<std::string> BuiltModules() {
  std::ifstream in(TESSOR_MODULE_LIST);
  std::vector<std::string> modules;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) modules.push_back(line);
  }
  return modules;
}

TEST(ModuleTls, EveryModuleAlignsItsThreadLocalBlockPastTheRuntimesGuess) {
  const std::vector<std::string> modules = BuiltModules();
  // the three plug-ins and the tests' own at least
  ASSERT_GE(modules.size(), 4u) << TESSOR_MODULE_LIST;
  bool sawPlugin = false;
  for (const std::string& path : modules) {
    SCOPED_TRACE(path);
    sawPlugin = sawPlugin || path.ends_with("/plugins/codepad.qmx");
    std::string error;
    std::optional<TlsSegment> tls = ReadTlsSegment(path, &error);
    ASSERT_TRUE(error.empty()) << error;
    // the alignment variable gives every module a segment
    ASSERT_TRUE(tls.has_value());
    EXPECT_GE(tls->align, uint64_t(TESSOR_MODULE_TLS_ALIGN));
    EXPECT_GT(tls->size, 0u);
  }
  EXPECT_TRUE(sawPlugin);
}

}  // namespace
