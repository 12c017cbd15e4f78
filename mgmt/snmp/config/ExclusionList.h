#pragma once
// The lines of a filter template's [AvailableExclusions] section in their
// 8-bit form: "Name"=multi_sz:"key path","value name",... Each exclusion
// names registry keys and values to leave out of a filtered registry file.
#include <string>
#include <string_view>
#include <vector>

// One line of a section, split into its name and value.
//   - A line that begins with a double quote: the name is the text up to the
//     next double quote, the value the text after the first "=" that
//     follows it (empty when there is none).
//   - Otherwise the name is the text before the first "=" and the value the
//     rest; a line without "=" is all name. A quote that is never closed is
//     read this way too.
class ExclusionLine {
 public:
  ExclusionLine(std::string section, std::string_view line);
  ExclusionLine(const ExclusionLine&) = default;
  ExclusionLine& operator=(const ExclusionLine&) = default;
  virtual ~ExclusionLine() = default;

  const std::string& Section() const { return section_; }
  const std::string& Name() const { return name_; }
  const std::string& Value() const { return value_; }

 private:
  std::string section_;
  std::string name_;
  std::string value_;
};

// A line whose value is a multi_sz list, with its items in order.
class ExclusionList : public ExclusionLine {
 public:
  // Reads the line name=value of the section.
  ExclusionList(std::string section, std::string_view name, std::string_view value);

  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

// The items of a multi_sz value: the double-quoted texts after its first
// nine characters ("multi_sz:"), in order. An empty pair of quotes is an
// empty item, text between the pairs is ignored, and a last unmatched quote
// ends the list.
std::vector<std::string> SplitMultiSzItems(std::string_view value);
