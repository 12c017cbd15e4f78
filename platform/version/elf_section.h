#pragma once
// Reads one named section of an ELF file (32 or 64 bit, either byte order),
// checking every offset and size against the file before it is used.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tolmira::version {

enum class ElfSectionStatus {
  found,
  cannot_open,  // the file cannot be opened for reading
  not_elf,      // no ELF identification
  no_section,   // an ELF file without that section
  damaged,      // headers or the section lie outside the file, or are malformed
};

struct ElfSection {
  ElfSectionStatus status = ElfSectionStatus::not_elf;
  std::string bytes;  // the section's data when found
};

// A section larger than `max_bytes` counts as damaged.
ElfSection read_elf_section(const std::filesystem::path& file, std::string_view name,
                            std::size_t max_bytes);

}  // namespace tolmira::version
