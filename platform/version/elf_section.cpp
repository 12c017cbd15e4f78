/*
 * Finds one named section of an ELF file and returns its bytes. The ident bytes choose a Layout of
 * field offsets for the class and a Decoder for the byte order. The file header locates the
 * section header table, the entry at the string-table index gives the section names, and the
 * entries are then searched for the name. Each read is first checked by within against the size
 * that fstat gave, with tables capped by kMaxTableBytes and the section by max_bytes.
 */
#include "platform/version/elf_section.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace tolmira::version {

namespace {

// Header tables larger than this are not believed.
constexpr std::uint64_t kMaxTableBytes = 16 * 1024 * 1024;

struct Field {
  std::size_t offset;
  std::size_t width;
};

// Where the fields that we read lie in each ELF class.
struct Layout {
  std::size_t file_header_bytes;
  Field shoff, shentsize, shnum, shstrndx;
  std::size_t section_header_bytes;
  Field sh_name, sh_type, sh_offset, sh_size, sh_link;
};

constexpr Layout kElf64{
    sizeof(Elf64_Ehdr),
    {offsetof(Elf64_Ehdr, e_shoff), sizeof(Elf64_Off)},
    {offsetof(Elf64_Ehdr, e_shentsize), sizeof(Elf64_Half)},
    {offsetof(Elf64_Ehdr, e_shnum), sizeof(Elf64_Half)},
    {offsetof(Elf64_Ehdr, e_shstrndx), sizeof(Elf64_Half)},
    sizeof(Elf64_Shdr),
    {offsetof(Elf64_Shdr, sh_name), sizeof(Elf64_Word)},
    {offsetof(Elf64_Shdr, sh_type), sizeof(Elf64_Word)},
    {offsetof(Elf64_Shdr, sh_offset), sizeof(Elf64_Off)},
    {offsetof(Elf64_Shdr, sh_size), sizeof(Elf64_Xword)},
    {offsetof(Elf64_Shdr, sh_link), sizeof(Elf64_Word)},
};

constexpr Layout kElf32{
    sizeof(Elf32_Ehdr),
    {offsetof(Elf32_Ehdr, e_shoff), sizeof(Elf32_Off)},
    {offsetof(Elf32_Ehdr, e_shentsize), sizeof(Elf32_Half)},
    {offsetof(Elf32_Ehdr, e_shnum), sizeof(Elf32_Half)},
    {offsetof(Elf32_Ehdr, e_shstrndx), sizeof(Elf32_Half)},
    sizeof(Elf32_Shdr),
    {offsetof(Elf32_Shdr, sh_name), sizeof(Elf32_Word)},
    {offsetof(Elf32_Shdr, sh_type), sizeof(Elf32_Word)},
    {offsetof(Elf32_Shdr, sh_offset), sizeof(Elf32_Off)},
    {offsetof(Elf32_Shdr, sh_size), sizeof(Elf32_Word)},
    {offsetof(Elf32_Shdr, sh_link), sizeof(Elf32_Word)},
};

// Compares length with the room left after offset instead of adding them, so no sum can wrap. For
// example, offset 990 and length 20 in a 1000-byte file fail because 20 exceeds 10.
bool within(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
  return offset <= size && length <= size - offset;
}

class File {
 public:
  // Only a regular file that opens and stats is usable. size_ is its size at open and bounds every
  // later read.
  explicit File(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) {
      size_ = static_cast<std::uint64_t>(st.st_size);
      usable_ = true;
    }
  }
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool usable() const { return usable_; }
  std::uint64_t size() const { return size_; }

  // Exactly `length` bytes at `offset`, which the caller has checked.
  std::optional<std::string> read(std::uint64_t offset, std::uint64_t length) const {
    std::string data(length, '\0');
    std::size_t done = 0;
    // pread may return fewer bytes than asked for, so it loops. A 0 at end of file or an error
    // gives nullopt, never a short string.
    while (done < length) {
      const ssize_t n = ::pread(fd_, data.data() + done, length - done,
                                static_cast<off_t>(offset + done));
      if (n <= 0) return std::nullopt;
      done += static_cast<std::size_t>(n);
    }
    return data;
  }

 private:
  int fd_;
  std::uint64_t size_ = 0;
  bool usable_ = false;
};

class Decoder {
 public:
  explicit Decoder(bool little_endian) : little_(little_endian) {}

  // Builds the value from the most significant byte down. For a little-endian 2-byte field holding
  // 0x34 0x12, index runs 1 then 0, giving 0x1234.
  std::uint64_t get(std::string_view bytes, std::size_t base, Field field) const {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < field.width; ++i) {
      const std::size_t index = little_ ? field.width - 1 - i : i;
      value = value << 8 | static_cast<unsigned char>(bytes[base + field.offset + index]);
    }
    return value;
  }

 private:
  bool little_;
};

struct SectionHeader {
  std::uint64_t name, type, offset, size, link;
};

ElfSection damaged() { return {ElfSectionStatus::damaged, {}}; }

}  // namespace

ElfSection read_elf_section(const std::filesystem::path& path, std::string_view name,
                            std::size_t max_bytes) {
  const File file(path);
  if (!file.usable()) return {ElfSectionStatus::cannot_open, {}};

  if (file.size() < EI_NIDENT) return {ElfSectionStatus::not_elf, {}};
  const auto ident = file.read(0, EI_NIDENT);
  if (!ident) return {ElfSectionStatus::cannot_open, {}};
  if (std::memcmp(ident->data(), ELFMAG, SELFMAG) != 0) return {ElfSectionStatus::not_elf, {}};
  const auto elf_class = static_cast<unsigned char>((*ident)[EI_CLASS]);
  const auto elf_data = static_cast<unsigned char>((*ident)[EI_DATA]);
  // Once the magic matches, an unknown class or byte order counts as damaged rather than not ELF.
  if ((elf_class != ELFCLASS32 && elf_class != ELFCLASS64) ||
      (elf_data != ELFDATA2LSB && elf_data != ELFDATA2MSB)) {
    return damaged();
  }
  const Layout& layout = elf_class == ELFCLASS64 ? kElf64 : kElf32;
  const Decoder decode(elf_data == ELFDATA2LSB);

  if (!within(0, layout.file_header_bytes, file.size())) return damaged();
  const auto header = file.read(0, layout.file_header_bytes);
  if (!header) return damaged();
  const std::uint64_t shoff = decode.get(*header, 0, layout.shoff);
  const std::uint64_t shentsize = decode.get(*header, 0, layout.shentsize);
  std::uint64_t shnum = decode.get(*header, 0, layout.shnum);
  std::uint64_t shstrndx = decode.get(*header, 0, layout.shstrndx);
  // An offset of zero means the file has no section header table.
  if (shoff == 0) return {ElfSectionStatus::no_section, {}};
  // Shorter entries would put field reads past their entry. Longer ones are accepted and stepped
  // over by shentsize.
  if (shentsize < layout.section_header_bytes) return damaged();

  // Section 0 holds the real count and string-table index when they do not
  // fit the file header.
  if (!within(shoff, shentsize, file.size())) return damaged();
  const auto first = file.read(shoff, layout.section_header_bytes);
  if (!first) return damaged();
  // Extended numbering: an e_shnum of 0 takes the count from section 0's sh_size, and SHN_XINDEX
  // takes the string-table index from its sh_link.
  if (shnum == 0) shnum = decode.get(*first, 0, layout.sh_size);
  if (shstrndx == SHN_XINDEX) shstrndx = decode.get(*first, 0, layout.sh_link);
  // Capping shnum at kMaxTableBytes / shentsize keeps shnum * shentsize within 16 MiB and free of
  // overflow. With 64-byte entries that allows 262144 sections.
  if (shnum == 0 || shnum > kMaxTableBytes / shentsize) return damaged();
  if (!within(shoff, shnum * shentsize, file.size()) || shstrndx >= shnum) return damaged();

  const auto table = file.read(shoff, shnum * shentsize);
  if (!table) return damaged();
  const auto section = [&](std::uint64_t index) {
    const std::size_t base = index * shentsize;
    return SectionHeader{decode.get(*table, base, layout.sh_name),
                         decode.get(*table, base, layout.sh_type),
                         decode.get(*table, base, layout.sh_offset),
                         decode.get(*table, base, layout.sh_size),
                         decode.get(*table, base, layout.sh_link)};
  };

  const SectionHeader strings_header = section(shstrndx);
  // A SHT_NOBITS section has no bytes in the file, so its offset and size cannot hold the names.
  if (strings_header.type == SHT_NOBITS || strings_header.size > kMaxTableBytes ||
      !within(strings_header.offset, strings_header.size, file.size())) {
    return damaged();
  }
  const auto strings = file.read(strings_header.offset, strings_header.size);
  if (!strings) return damaged();

  // Starts at 1 because section 0 is the null entry. The first matching name decides, and later
  // entries are not looked at.
  for (std::uint64_t i = 1; i < shnum; ++i) {
    const SectionHeader candidate = section(i);
    // A name must start inside the string table and end with a null there. The comparison is
    // exact, so a longer name that shares the prefix does not match.
    if (candidate.name >= strings->size()) return damaged();
    const std::string_view rest = std::string_view(*strings).substr(candidate.name);
    const std::size_t end = rest.find('\0');
    if (end == std::string_view::npos) return damaged();
    if (rest.substr(0, end) != name) continue;

    // A matching section with no file bytes, more than max_bytes, or lying outside the file is
    // damaged, not missing.
    if (candidate.type == SHT_NOBITS || candidate.size > max_bytes ||
        !within(candidate.offset, candidate.size, file.size())) {
      return damaged();
    }
    auto bytes = file.read(candidate.offset, candidate.size);
    if (!bytes) return damaged();
    return {ElfSectionStatus::found, std::move(*bytes)};
  }
  return {ElfSectionStatus::no_section, {}};
}

}  // namespace tolmira::version
