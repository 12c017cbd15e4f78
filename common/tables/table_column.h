#pragma once
// The columns of a table as the records bind them. Each table whose row
// several records copy has one list of its columns (name, kind and, for a
// text, the most characters a record keeps: paramtr_columns.h), and each
// record names its fields by those columns in one list of Field entries.
// That list drives the record's column binding and its copies, so a name or
// a width is written once; a test holds the column lists against the schema
// scripts in db/.
//
//   constexpr auto kFields = std::make_tuple(Field{paramtr::DBNAME, &Record::DBNAME}, ...);
//   for_each_field(kFields, [&](const auto& field) { bind(field.column, record.*field.member); });
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/text/bounded_copy.h"

namespace tolmira::tables {

enum class ColumnKind {
  text,    // a text, up to width characters in the records
  number,  // a 32-bit signed number
  flag,    // a number that is 0 or 1
  date,    // a date and time
};

struct Column {
  std::wstring_view name;
  ColumnKind kind;
  std::size_t width = 0;  // text only: characters kept, without the terminator
};

// A record's field bound to a column. A fixed text field holds the column's
// width and its terminator.
template <class Record, class Member>
struct Field {
  Column column;
  Member Record::*member;

  constexpr Field(Column c, Member Record::*m) : column(c), member(m) {
    if constexpr (std::is_array_v<Member>) {
      if (column.kind != ColumnKind::text || std::extent_v<Member> <= column.width) throw "field too narrow";
    }
  }
};

// Calls fn with each Field of the list, in order.
template <class Fields, class Fn>
constexpr void for_each_field(const Fields& fields, Fn&& fn) {
  std::apply([&](const auto&... field) { (fn(field), ...); }, fields);
}

// Calls fn(column, to's field, from's field) for each field of one record
// and the field of another record that is bound to the same column, where fn
// takes the two fields' types.
template <class ToFields, class To, class FromFields, class From, class Fn>
void for_each_column_pair(const ToFields& to_fields, To& to, const FromFields& from_fields, const From& from,
                          Fn&& fn) {
  for_each_field(to_fields, [&](const auto& target) {
    for_each_field(from_fields, [&](const auto& source) {
      if constexpr (std::is_invocable_v<Fn&, const Column&, decltype((to.*target.member)),
                                        decltype((from.*source.member))>) {
        if (source.column.name == target.column.name) fn(target.column, to.*target.member, from.*source.member);
      }
    });
  });
}

// Picks every column.
inline constexpr auto every_column = [](const Column&) { return true; };

// One field's value into another's: a fixed text cut to fit and terminated,
// a whole value (number, date, string) assigned.
template <class Char, std::size_t N, std::size_t M>
void copy_value(Char (&target)[N], const Char (&source)[M]) {
  text::copy_bounded(target, text::field_view(source));
}
template <class Target, class Source>
  requires std::is_assignable_v<Target&, const Source&>
void copy_value(Target& target, const Source& source) {
  target = source;
}

namespace detail {

inline constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// Where the field bound to the column `name` stands in a field list;
// kNoField when the list binds no such column.
template <const auto& Fields>
consteval std::size_t field_position(std::wstring_view name) {
  std::size_t position = 0;
  std::size_t found = kNoField;
  for_each_field(Fields, [&](const auto& field) {
    if (found == kNoField && field.column.name == name) found = position;
    ++position;
  });
  return found;
}

// The target field at position Target from the source field bound to the
// same column, when there is one and copy_value takes the two.
template <const auto& FromFields, const auto& ToFields, std::size_t Target, class From, class To, class Pick>
void copy_field(const From& from, To& to, Pick& pick) {
  constexpr const auto& target = std::get<Target>(ToFields);
  constexpr std::size_t source_position = field_position<FromFields>(target.column.name);
  if constexpr (source_position != kNoField) {
    constexpr const auto& source = std::get<source_position>(FromFields);
    auto& to_member = to.*target.member;
    const auto& from_member = from.*source.member;
    if constexpr (requires { copy_value(to_member, from_member); }) {
      if (pick(target.column)) copy_value(to_member, from_member);
    }
  }
}

}  // namespace detail

// Copies each field of one record to the field of another record that is
// bound to the same column, where copy_value takes the two and pick takes
// the column. The two lists are named at compile time, so that their
// columns are paired once, by the compiler, not again for every record:
//
//   copy_fields<kRowFields, kInfoFields>(row, info);
template <const auto& FromFields, const auto& ToFields, class From, class To, class Pick = decltype(every_column)>
void copy_fields(const From& from, To& to, Pick pick = every_column) {
  using ToList = std::remove_cvref_t<decltype(ToFields)>;
  [&]<std::size_t... Target>(std::index_sequence<Target...>) {
    (detail::copy_field<FromFields, ToFields, Target>(from, to, pick), ...);
  }(std::make_index_sequence<std::tuple_size_v<ToList>>{});
}

// Picks every column but the ones given (a key that a statement writes
// apart, fields that a copy leaves alone).
template <class... Excluded>
constexpr auto all_but(const Excluded&... excluded) {
  return [names = std::array<std::wstring_view, sizeof...(Excluded)>{excluded.name...}](const Column& column) {
    return std::ranges::find(names, column.name) == names.end();
  };
}

// A column's name as a statement writes it: the keyword ORDER in double
// quotes, any other name as it is.
inline std::wstring sql_name(const Column& column) {
  if (column.name == L"ORDER") return L"\"" + std::wstring(column.name) + L"\"";
  return std::wstring(column.name);
}

// The column names of a field list, as statements write them, joined by a
// separator: a SELECT list.
template <class Fields>
std::wstring column_list(const Fields& fields, std::wstring_view separator) {
  std::wstring names;
  for_each_field(fields, [&](const auto& field) {
    if (!names.empty()) names += separator;
    names += sql_name(field.column);
  });
  return names;
}

}  // namespace tolmira::tables
