// The list-of-booleans value type, its definers and read-back.
#include "tavrik/flags/internal/bool_slice.h"

#include <utility>

#include "tavrik/base/csv.h"
#include "tavrik/base/strconv.h"
#include "tavrik/base/unicode.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"
#include "tavrik/flags/internal/lists.h"
#include "tavrik/flags/internal/string_slice.h"

namespace tavrik::flags {

using internal::boolSliceValue;
using internal::readAsCSV;

// The whole text is parsed into a separate list before the target is touched, so one bad item, as
// in "true,maybe", rejects the text and leaves the earlier list unchanged.
Error boolSliceValue::Set(std::string_view text) {
  Result<std::vector<std::string>> items =
      readAsCSV(internal::WithoutQuotes(text));
  // Only line ends: no record, so no items.
  if (items.error && !(items.error == ErrNoRecord())) return items.error;
  List parsed;
  parsed.reserve(items.value.size());
  for (const std::string& item : items.value) {
    // Spaces around an item are ignored, so "true, false" gives two items.
    Result<bool> b = ParseBool(unicode::TrimSpace(item));
    if (b.error) return b.error;
    parsed.push_back(b.value);
  }
  // The first accepted text replaces the default and later ones append. With the default [true],
  // setting "false" and then "true,true" gives [false] and then [false,true,true]. A rejected text
  // does not count as the first.
  if (!changed_) {
    *p_ = std::move(parsed);
    changed_ = true;
  } else {
    p_->insert(p_->end(), parsed.begin(), parsed.end());
  }
  return Error();
}

// Writes the form that ReadBoolList takes apart again: [true,false] for two items and [] for an
// empty list.
std::string boolSliceValue::String() const {
  std::string out = "[";
  for (std::size_t i = 0; i < p_->size(); ++i) {
    if (i > 0) out.push_back(',');
    out += (*p_)[i] ? "true" : "false";
  }
  out.push_back(']');
  return out;
}

namespace {

// Read-back: the text form without its brackets, split at commas, each item
// by the boolean text rule as it is.
Result<std::vector<bool>> ReadBoolList(std::string_view text) {
  text = internal::TrimBrackets(text);
  std::vector<bool> out;
  // An empty list is printed as "[]", which leaves no text once the brackets are gone. It is
  // answered here, before any item reaches ParseBool.
  if (text.empty()) return out;
  for (std::string_view item : internal::SplitAtCommas(text)) {
    Result<bool> b = ParseBool(item);
    // On a bad item the caller gets an empty list with the error, not the items read so far.
    if (b.error) return {std::vector<bool>(), b.error};
    out.push_back(b.value);
  }
  return out;
}

}  // namespace

using List = std::vector<bool>;

List* FlagSet::BoolSlice(std::string_view name, List value,
                         std::string_view usage) {
  return internal::DefineOwned<boolSliceValue>(*this, name, "",
                                               std::move(value), usage);
}

List* FlagSet::BoolSliceP(std::string_view name, std::string_view shorthand,
                          List value, std::string_view usage) {
  return internal::DefineOwned<boolSliceValue>(*this, name, shorthand,
                                               std::move(value), usage);
}

// The list at `p` belongs to the caller and must stay alive as long as the flag can be set or
// read.
void FlagSet::BoolSliceVar(List* p, std::string_view name, List value,
                           std::string_view usage) {
  internal::DefineOver<boolSliceValue>(*this, p, name, "", std::move(value),
                                       usage);
}

void FlagSet::BoolSliceVarP(List* p, std::string_view name,
                            std::string_view shorthand, List value,
                            std::string_view usage) {
  internal::DefineOver<boolSliceValue>(*this, p, name, shorthand,
                                       std::move(value), usage);
}

// Works on the flag's text form, so the caller receives a separate list and changing it does not
// affect the flag.
Result<List> FlagSet::GetBoolSlice(std::string_view name) const {
  return getFlagType<List>(name, "boolSlice", ReadBoolList);
}

}  // namespace tavrik::flags
