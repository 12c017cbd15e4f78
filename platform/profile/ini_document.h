#pragma once
// An INI file read with the Windows private-profile rules, and edited so
// that every line a change does not touch keeps its bytes.
//
// Reading rules: section and key names are compared without regard to case;
// white space around names and values is ignored; lines starting with ';'
// are comments; lines before the first section belong to no section; in a
// section, a line without '=' is no key but is part of the section's text;
// of repeated keys the first counts, and of repeated sections the first.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile/ini_encoding.h"

namespace tolmira::profile {

class IniDocument {
 public:
  explicit IniDocument(std::string_view bytes);
  explicit IniDocument(Encoding new_file_encoding);

  std::string bytes() const;

  // Each section name once, in file order.
  std::vector<std::wstring> section_names() const;
  // The keys of a section, in file order, each once.
  std::vector<std::wstring> key_names(std::wstring_view section) const;
  // The value of a key as written (trimmed, quotes kept).
  std::optional<std::wstring> value(std::wstring_view section, std::wstring_view key) const;
  // The lines of a section: "key=value" with name and value trimmed, and the
  // trimmed lines without '='; comments and empty lines left out.
  std::vector<std::wstring> section_lines(std::wstring_view section) const;

  // Edits; each returns whether the document changed.
  // A key keeps its place and spelling; a new key follows the last line of
  // its section; a new section goes at the end.
  bool set_value(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  // Removes every line of the key in its section.
  bool remove_key(std::wstring_view section, std::wstring_view key);
  // Removes the section, with its repeats, and all their lines.
  bool remove_section(std::wstring_view section);
  // Replaces the lines of a section (its trailing empty lines stay).
  void replace_section(std::wstring_view section, const std::vector<std::wstring>& lines);

 private:
  enum class Kind { Blank, Comment, Section, Entry, Text };

  struct Line {
    RawLine raw;
    Kind kind = Kind::Blank;
    std::wstring name;   // section name, key, or the trimmed text of a Text line
    std::wstring value;  // the trimmed value of an Entry
  };

  struct Range {
    std::size_t header;
    std::size_t end;  // one past the section's last line
  };

  Line make_line(RawLine raw) const;
  Line new_line(std::wstring_view text) const;
  std::optional<Range> find_section(std::wstring_view section, std::size_t from = 0) const;
  std::optional<std::size_t> find_key(const Range& range, std::wstring_view key) const;
  std::size_t last_content_line(const Range& range) const;
  void insert(std::size_t at, std::vector<Line> lines);
  void append_section(std::wstring_view section, const std::vector<std::wstring>& lines);

  Encoding encoding_;
  std::string prefix_;
  std::string newline_;
  std::vector<Line> lines_;
};

}  // namespace tolmira::profile
