#pragma once
// A list of texts joined with a separator into the one parameter text of a
// management command, or split back from such a text. Used by one thread at
// a time.
#include <list>
#include <string>
#include <string_view>

class CTokenList {
 public:
  CTokenList();
  virtual ~CTokenList();

  // Removes every item and the joined text; the separator stays.
  void Clear();
  const std::wstring& GetSeparator() const { return m_separator; }
  void SetSeparator(std::wstring_view separator);

  // Appends `item` (empty items too) unless `allowDuplicate` is false and an
  // equal item (case-sensitive) is present.
  void Add(std::wstring_view item, bool allowDuplicate);
  bool Contains(std::wstring_view text) const;
  // Removes the first item equal to `text`, or every one; true when one was.
  bool Remove(std::wstring_view text, bool firstOnly);

  // Characters of the joined text and its terminator; 1 for an empty list.
  int GetJoinedLength() const;
  // The items in order with the separator between two items; built anew on
  // every call.
  const std::wstring& Join();

  // Cuts `text` at each separator and adds the pieces, counting every piece
  // in `count` whether or not it was added. With `replace` the list is
  // cleared first, `separator` is used for this call and duplicates are
  // kept; otherwise the list's own separator is used and only new pieces
  // are added. The text after the last separator is a piece only when it is
  // not empty. False, nothing changed and `count` 0, for an empty separator.
  bool Split(bool replace, std::wstring_view separator, std::wstring_view text, int& count);

  const std::list<std::wstring>& GetItems() const { return m_items; }
  int GetCount() const { return static_cast<int>(m_items.size()); }
  // The sum of the items' lengths.
  int GetTotal() const { return m_total; }

 private:
  std::wstring m_separator;
  std::list<std::wstring> m_items;
  int m_total = 0;
  std::wstring m_joined;
};
