/*
 * Maps the pending-update enumerations to and from their words through three fixed word tables, in
 * which a word's position is its enumeration value. WordAt turns a number into a word after a
 * range check. IndexOf finds a word's position with letter case ignored. The public functions cast
 * that position to UPDATE_TYPE or PENDING_STATUS.
 */
#include "services/dbif/pending/PendingWords.h"

#include <array>
#include <cstddef>

#include "platform/text/text.h"

namespace {

constexpr std::array<std::wstring_view, 4> kUpdateTypeWords = {L"DEMAND", L"SCHEDULED", L"LOGIN", L"BOOT"};
constexpr std::array<std::wstring_view, 6> kStatusNames = {L"PENDING",        L"INPROGRESS", L"UPDATE_ERROR",
                                                           L"UPDATE_SUCCESS", L"SNOOZE",     L"NEXT_LOGIN"};
// Only three words are stored, and ERROR sits at position 2, so a stored ERROR gives the same
// status value as UPDATE_ERROR in kStatusNames.
constexpr std::array<std::wstring_view, 3> kStoredStatusWords = {L"PENDING", L"INPROGRESS", L"ERROR"};

template <std::size_t N>
std::optional<std::wstring_view> WordAt(const std::array<std::wstring_view, N>& words, int index) {
  // A negative or too-large number gives nothing: UpdateTypeWord(4) has no word, since BOOT is
  // position 3.
  if (index < 0 || static_cast<std::size_t>(index) >= N) return std::nullopt;
  return words[static_cast<std::size_t>(index)];
}

template <std::size_t N>
std::optional<int> IndexOf(const std::array<std::wstring_view, N>& words, std::wstring_view word) {
  for (std::size_t i = 0; i < N; ++i) {
    // The first match wins, with case ignored, so L"boot" gives 3.
    if (tolmira::text::iequals(words[i], word)) return static_cast<int>(i);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::wstring_view> UpdateTypeWord(int type) { return WordAt(kUpdateTypeWords, type); }

std::optional<std::wstring_view> PendingStatusName(int status) { return WordAt(kStatusNames, status); }

std::optional<UPDATE_TYPE> UpdateTypeOfWord(std::wstring_view word) {
  const std::optional<int> index = IndexOf(kUpdateTypeWords, word);
  if (!index) return std::nullopt;
  return static_cast<UPDATE_TYPE>(*index);
}

std::optional<PENDING_STATUS> StatusOfStoredWord(std::wstring_view word) {
  const std::optional<int> index = IndexOf(kStoredStatusWords, word);
  if (!index) return std::nullopt;
  return static_cast<PENDING_STATUS>(*index);
}

std::optional<PENDING_STATUS> StatusOfName(std::wstring_view word) {
  const std::optional<int> index = IndexOf(kStatusNames, word);
  if (!index) return std::nullopt;
  return static_cast<PENDING_STATUS>(*index);
}

bool IsImageCategory(std::wstring_view category) { return tolmira::text::iequals(category, L"Images"); }
