/*
 * IniDocument keeps an INI file as a vector of lines. Each line holds its raw bytes and line end,
 * plus a kind, name and value parsed from its decoded, trimmed text. bytes() joins the prefix and
 * the raw lines again, so lines that no edit touched come back byte for byte. Lookups use
 * find_section, which gives the lines from the first matching header up to the next header, and
 * then find_key within those lines. Names are compared without regard to case. Edits build lines
 * with new_line in the file's encoding and line end, and insert first gives a preceding last line
 * its line end.
 */
#include "platform/profile/ini_document.h"

#include <algorithm>
#include <iterator>

#include "platform/text/text.h"

namespace tolmira::profile {

IniDocument::IniDocument(std::string_view bytes) {
  RawFile file = split_lines(bytes);
  encoding_ = file.encoding;
  prefix_ = std::move(file.prefix);
  newline_ = std::move(file.newline);
  lines_.reserve(file.lines.size());
  // Each line is classified once here; later edits classify only the lines they create.
  for (auto& raw : file.lines) lines_.push_back(make_line(std::move(raw)));
}

IniDocument::IniDocument(Encoding new_file_encoding) {
  RawFile file = empty_file(new_file_encoding);
  encoding_ = file.encoding;
  prefix_ = std::move(file.prefix);
  newline_ = std::move(file.newline);
}

std::string IniDocument::bytes() const {
  std::string out = prefix_;
  for (const auto& line : lines_) {
    out += line.raw.content;
    out += line.raw.terminator;
  }
  return out;
}

IniDocument::Line IniDocument::make_line(RawLine raw) const {
  Line line;
  // Classification uses the decoded, trimmed text, while the raw bytes are kept for writing.
  const std::wstring trimmed = text::trim(decode_line(encoding_, raw.content));
  line.raw = std::move(raw);
  if (trimmed.empty()) {
    line.kind = Kind::Blank;
  } else if (trimmed.front() == L';') {
    line.kind = Kind::Comment;
  } else if (trimmed.front() == L'[') {
    line.kind = Kind::Section;
    // The name runs to the first ']'; when there is none, npos - 1 takes the rest of the line, so
    // "[Main" gives "Main".
    line.name = text::trim(std::wstring_view(trimmed).substr(1, trimmed.find(L']') - 1));
  } else if (const auto equals = trimmed.find(L'='); equals != std::wstring::npos) {
    line.kind = Kind::Entry;
    line.name = text::trim(std::wstring_view(trimmed).substr(0, equals));
    line.value = text::trim(std::wstring_view(trimmed).substr(equals + 1));
  } else {
    // This also covers a line without '=' that comes before the first section.
    line.kind = Kind::Text;
    line.name = trimmed;
  }
  return line;
}

IniDocument::Line IniDocument::new_line(std::wstring_view text) const {
  return make_line({encode_line(encoding_, text), newline_});
}

std::optional<IniDocument::Range> IniDocument::find_section(std::wstring_view section,
                                                            std::size_t from) const {
  const std::wstring wanted = text::trim(section);
  for (std::size_t i = from; i < lines_.size(); ++i) {
    // Only headers match, and the first one at or after `from` wins: "[ main ]" matches "Main".
    if (lines_[i].kind != Kind::Section || !text::iequals(lines_[i].name, wanted)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && lines_[end].kind != Kind::Section) ++end;
    return Range{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> IniDocument::find_key(const Range& range, std::wstring_view key) const {
  const std::wstring wanted = text::trim(key);
  // The first matching entry wins, so later repeats of a key are ignored.
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    if (lines_[i].kind == Kind::Entry && text::iequals(lines_[i].name, wanted)) return i;
  }
  return std::nullopt;
}

// The header, or the section's last line that is neither empty nor a comment.
std::size_t IniDocument::last_content_line(const Range& range) const {
  std::size_t last = range.header;
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    // Trailing blanks and comments are passed over, so a new key goes after the last key or text
    // line and before them.
    if (lines_[i].kind == Kind::Entry || lines_[i].kind == Kind::Text) last = i;
  }
  return last;
}

std::vector<std::wstring> IniDocument::section_names() const {
  std::vector<std::wstring> names;
  for (const auto& line : lines_) {
    if (line.kind != Kind::Section) continue;
    // The comparison ignores case, so the first spelling is kept and later repeats are skipped.
    const bool seen = std::any_of(names.begin(), names.end(),
                                  [&](const std::wstring& name) { return text::iequals(name, line.name); });
    if (!seen) names.push_back(line.name);
  }
  return names;
}

std::vector<std::wstring> IniDocument::key_names(std::wstring_view section) const {
  std::vector<std::wstring> keys;
  // Only the first section of this name is read; its repeats are not merged.
  const auto range = find_section(section);
  if (!range) return keys;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    if (lines_[i].kind != Kind::Entry) continue;
    const bool seen = std::any_of(keys.begin(), keys.end(),
                                  [&](const std::wstring& key) { return text::iequals(key, lines_[i].name); });
    if (!seen) keys.push_back(lines_[i].name);
  }
  return keys;
}

std::optional<std::wstring> IniDocument::value(std::wstring_view section, std::wstring_view key) const {
  const auto range = find_section(section);
  if (!range) return std::nullopt;
  const auto at = find_key(*range, key);
  if (!at) return std::nullopt;
  return lines_[*at].value;
}

std::vector<std::wstring> IniDocument::section_lines(std::wstring_view section) const {
  std::vector<std::wstring> out;
  const auto range = find_section(section);
  if (!range) return out;
  for (std::size_t i = range->header + 1; i < range->end; ++i) {
    const Line& line = lines_[i];
    if (line.kind == Kind::Entry) out.push_back(line.name + L"=" + line.value);
    if (line.kind == Kind::Text) out.push_back(line.name);
  }
  return out;
}

void IniDocument::insert(std::size_t at, std::vector<Line> lines) {
  // When the line before has no line end (a last line of the file), it gets one so that the new
  // lines start on their own line.
  if (at > 0 && lines_[at - 1].raw.terminator.empty()) {
    RawLine& last = lines_[at - 1].raw;
    // The lines that follow stay aligned to whole code units.
    last.content = whole_units(encoding_, last.content);
    last.terminator = newline_;
  }
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(lines.begin()),
                std::make_move_iterator(lines.end()));
}

void IniDocument::append_section(std::wstring_view section, const std::vector<std::wstring>& lines) {
  std::vector<Line> added;
  added.push_back(new_line(L"[" + std::wstring(section) + L"]"));
  for (const auto& text : lines) added.push_back(new_line(text));
  insert(lines_.size(), std::move(added));
}

bool IniDocument::set_value(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  const std::wstring entry_value(value);
  const auto range = find_section(section);
  if (!range) {
    append_section(section, {std::wstring(key) + L"=" + entry_value});
    return true;
  }
  if (const auto at = find_key(*range, key)) {
    // The key keeps its written spelling, but the spaces around '=' are rewritten.
    Line replaced = new_line(lines_[*at].name + L"=" + entry_value);
    // The old terminator is kept, so a last line without a line end stays without one.
    replaced.raw.terminator = lines_[*at].raw.terminator;
    // Identical bytes count as no change, and nothing is replaced.
    if (replaced.raw.content == lines_[*at].raw.content) return false;
    lines_[*at] = std::move(replaced);
    return true;
  }
  std::vector<Line> added;
  added.push_back(new_line(std::wstring(key) + L"=" + entry_value));
  // For a header at 3, keys at 4 and 5 and a blank line at 6, the new key goes at 6.
  insert(last_content_line(*range) + 1, std::move(added));
  return true;
}

bool IniDocument::remove_key(std::wstring_view section, std::wstring_view key) {
  const auto range = find_section(section);
  if (!range) return false;
  const std::wstring wanted = text::trim(key);
  const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1);
  const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(range->end);
  // Only the section's body is searched; kept lines move forward in order, and every repeat of the
  // key is removed.
  const auto kept = std::remove_if(first, last, [&](const Line& line) {
    return line.kind == Kind::Entry && text::iequals(line.name, wanted);
  });
  if (kept == last) return false;
  lines_.erase(kept, last);
  return true;
}

bool IniDocument::remove_section(std::wstring_view section) {
  bool changed = false;
  std::size_t from = 0;
  while (const auto range = find_section(section, from)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->end));
    // Later lines have moved down, so the next search starts where this section began, which finds
    // its repeats.
    from = range->header;
    changed = true;
  }
  return changed;
}

void IniDocument::replace_section(std::wstring_view section, const std::vector<std::wstring>& lines) {
  const auto range = find_section(section);
  if (!range) {
    append_section(section, lines);
    return;
  }
  std::size_t body_end = range->end;
  while (body_end > range->header + 1 && lines_[body_end - 1].kind == Kind::Blank) --body_end;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->header + 1),
               lines_.begin() + static_cast<std::ptrdiff_t>(body_end));
  std::vector<Line> added;
  for (const auto& text : lines) added.push_back(new_line(text));
  // The header index is still valid because only lines after it were erased.
  insert(range->header + 1, std::move(added));
}

}  // namespace tolmira::profile
