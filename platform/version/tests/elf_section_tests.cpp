/*
 * Builds small ELF images from an ElfPlan, writes each to a temporary folder and checks the status
 * and bytes that read_elf_section returns. ElfBuilder places the header, the section names, the
 * data and a three-entry section table, writing every multibyte field in the plan's byte order.
 * Each case starts from the default plan and, through with, changes only what it spoils.
 */
#include "platform/version/elf_section.h"

#include <elf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>

#include "testing/temp_root.h"

namespace tolmira::version {
namespace {

// A minimal ELF file: the null section, the section-name table and one data
// section, with fields that a case may spoil.
struct ElfPlan {
  bool is64 = true;
  bool little = true;
  std::string name = ".tolmira_version";
  std::string data = "record";
  bool extended_numbering = false;  // counts kept in section 0
  // Each optional field holds a spoiled value; an unset one takes what build derives.
  std::optional<std::uint64_t> shentsize;
  std::optional<std::uint64_t> shstrndx;
  // Defaults to 11 because the names start with the 11 bytes of a null and .shstrtab with its
  // null, so the data section's name follows at 11.
  std::optional<std::uint64_t> name_offset;
  std::optional<std::uint64_t> data_offset;
  std::optional<std::uint32_t> data_type;
  // A nonzero value is written as the class byte as it stands, even one that no reader accepts.
  unsigned char elf_class = 0;  // 0: from is64
};

class ElfBuilder {
 public:
  explicit ElfBuilder(const ElfPlan& plan) : plan_(plan) {}

  std::string build() {
    // For the default 64-bit plan: a 64-byte header, 28 bytes of names at 64, the 6 data bytes at
    // 92, and the table at 98 rounded up to 104, 192 bytes long.
    const std::size_t header = plan_.is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr);
    const std::size_t entry = plan_.is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
    const std::string names = std::string("\0.shstrtab\0", 11) + plan_.name + '\0';
    const std::size_t names_at = header;
    const std::size_t data_at = names_at + names.size();
    const std::size_t table_at = (data_at + plan_.data.size() + 7) / 8 * 8;
    // Zero-filled, so section 0 is a null entry and every field left unwritten is zero.
    bytes_.assign(table_at + 3 * entry, '\0');
    bytes_.replace(names_at, names.size(), names);
    bytes_.replace(data_at, plan_.data.size(), plan_.data);

    bytes_.replace(0, 4, ELFMAG);
    bytes_[EI_CLASS] = static_cast<char>(plan_.elf_class ? plan_.elf_class
                                                         : plan_.is64 ? ELFCLASS64 : ELFCLASS32);
    bytes_[EI_DATA] = static_cast<char>(plan_.little ? ELFDATA2LSB : ELFDATA2MSB);
    bytes_[EI_VERSION] = EV_CURRENT;
    const std::uint64_t shentsize = plan_.shentsize.value_or(entry);
    const std::uint64_t shstrndx = plan_.shstrndx.value_or(1);
    if (plan_.is64) {
      put(offsetof(Elf64_Ehdr, e_shoff), 8, table_at);
      put(offsetof(Elf64_Ehdr, e_shentsize), 2, shentsize);
      // Extended numbering writes a count of 0 and SHN_XINDEX, so the reader must take the count
      // of 3 and the index from section 0.
      put(offsetof(Elf64_Ehdr, e_shnum), 2, plan_.extended_numbering ? 0 : 3);
      put(offsetof(Elf64_Ehdr, e_shstrndx), 2, plan_.extended_numbering ? SHN_XINDEX : shstrndx);
    } else {
      put(offsetof(Elf32_Ehdr, e_shoff), 4, table_at);
      put(offsetof(Elf32_Ehdr, e_shentsize), 2, shentsize);
      put(offsetof(Elf32_Ehdr, e_shnum), 2, plan_.extended_numbering ? 0 : 3);
      put(offsetof(Elf32_Ehdr, e_shstrndx), 2, plan_.extended_numbering ? SHN_XINDEX : shstrndx);
    }
    if (plan_.extended_numbering) section(table_at, 0, SHT_NULL, 0, 3, shstrndx);
    // Section 1 is the names table, whose own name lies at offset 1.
    section(table_at + entry, 1, SHT_STRTAB, names_at, names.size(), 0);
    section(table_at + 2 * entry, plan_.name_offset.value_or(11), plan_.data_type.value_or(SHT_PROGBITS),
            plan_.data_offset.value_or(data_at), plan_.data.size(), 0);
    return bytes_;
  }

 private:
  // Value byte i, least significant first, goes to position i when little-endian and to position
  // width - 1 - i when big-endian, so 0x0102 in 2 bytes becomes 01 02 big-endian.
  void put(std::size_t at, std::size_t width, std::uint64_t value) {
    for (std::size_t i = 0; i < width; ++i) {
      const std::size_t index = plan_.little ? i : width - 1 - i;
      bytes_[at + index] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
  }

  void section(std::size_t at, std::uint64_t name, std::uint32_t type, std::uint64_t offset,
               std::uint64_t size, std::uint64_t link) {
    if (plan_.is64) {
      put(at + offsetof(Elf64_Shdr, sh_name), 4, name);
      put(at + offsetof(Elf64_Shdr, sh_type), 4, type);
      put(at + offsetof(Elf64_Shdr, sh_offset), 8, offset);
      put(at + offsetof(Elf64_Shdr, sh_size), 8, size);
      put(at + offsetof(Elf64_Shdr, sh_link), 4, link);
    } else {
      put(at + offsetof(Elf32_Shdr, sh_name), 4, name);
      put(at + offsetof(Elf32_Shdr, sh_type), 4, type);
      put(at + offsetof(Elf32_Shdr, sh_offset), 4, offset);
      put(at + offsetof(Elf32_Shdr, sh_size), 4, size);
      put(at + offsetof(Elf32_Shdr, sh_link), 4, link);
    }
  }

  // Refers to the plan, which must outlive the builder.
  const ElfPlan& plan_;
  std::string bytes_;
};

TEST(ElfSection, SectionsAreFoundOrRefusedAsTheirHeadersSay) {
  testing::TempRoot root;
  struct Case {
    const char* name;
    ElfPlan plan;
    ElfSectionStatus status;
  };
  const auto with = [](const std::function<void(ElfPlan&)>& change) {
    ElfPlan s;
    change(s);
    return s;
  };
  // The limit is 100. 16-byte entries are shorter than either entry layout. Index 3 equals the
  // count. Name offset 4096 and data offset 1 MiB lie past the names and the file. An offset 3
  // below 2^64 would wrap if added. NOBITS has no file bytes. 200 bytes exceed the limit. A name
  // that only extends .tolmira_version is no match.
  const Case cases[] = {
      {"64_lsb", {}, ElfSectionStatus::found},
      {"32_msb", with([](ElfPlan& s) { s.is64 = false; s.little = false; }), ElfSectionStatus::found},
      {"32_lsb_extended", with([](ElfPlan& s) { s.is64 = false; s.extended_numbering = true; }),
       ElfSectionStatus::found},
      {"64_msb_extended", with([](ElfPlan& s) { s.little = false; s.extended_numbering = true; }),
       ElfSectionStatus::found},
      {"other_name", with([](ElfPlan& s) { s.name = ".data"; }), ElfSectionStatus::no_section},
      {"longer_name", with([](ElfPlan& s) { s.name = ".tolmira_version2"; }), ElfSectionStatus::no_section},
      {"bad_class", with([](ElfPlan& s) { s.elf_class = 7; }), ElfSectionStatus::damaged},
      {"short_entries", with([](ElfPlan& s) { s.shentsize = 16; }), ElfSectionStatus::damaged},
      {"names_index_out_of_range", with([](ElfPlan& s) { s.shstrndx = 3; }), ElfSectionStatus::damaged},
      {"name_past_table", with([](ElfPlan& s) { s.name_offset = 4096; }), ElfSectionStatus::damaged},
      {"data_past_end", with([](ElfPlan& s) { s.data_offset = 1u << 20; }), ElfSectionStatus::damaged},
      {"data_offset_wraps", with([](ElfPlan& s) { s.data_offset = ~std::uint64_t{0} - 2; }),
       ElfSectionStatus::damaged},
      {"no_bits", with([](ElfPlan& s) { s.data_type = SHT_NOBITS; }), ElfSectionStatus::damaged},
      {"too_large", with([](ElfPlan& s) { s.data = std::string(200, 'x'); }), ElfSectionStatus::damaged},
  };

  for (const Case& c : cases) {
    const auto path = root.path() / c.name;
    const std::string bytes = ElfBuilder(c.plan).build();
    // The temporary stream closes, flushing the bytes, at the end of the statement, before the
    // file is read.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const ElfSection section = read_elf_section(path, ".tolmira_version", 100);
    EXPECT_EQ(section.status, c.status) << c.name;
    if (c.status == ElfSectionStatus::found) {
      EXPECT_EQ(section.bytes, c.plan.data) << c.name;
    }
  }
}

}  // namespace
}  // namespace tolmira::version
