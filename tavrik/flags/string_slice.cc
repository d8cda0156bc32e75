// The list-of-texts value types, their definers and read-back.
#include "tavrik/flags/internal/string_slice.h"

#include <utility>

#include "tavrik/base/csv.h"
#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::readAsCSV;
using internal::stringArrayValue;
using internal::stringSliceValue;
using internal::writeAsCSV;

// An empty text means no items at all, so it returns before the CSV reader sees it.
Result<std::vector<std::string>> internal::readAsCSV(std::string_view val) {
  if (val.empty()) return std::vector<std::string>();
  return ReadCSVRecord(val);
}

std::string internal::writeAsCSV(const std::vector<std::string>& vals) {
  return WriteCSVRecord(vals);
}

namespace {

// The text form shared by both list types: the items as one CSV record between brackets, so {"a",
// " b"} becomes [a," b"]. ReadBracketed undoes this form, so the two have to change together.
std::string Bracketed(const std::vector<std::string>& items) {
  std::string out = "[";
  AppendCSVRecord(out, items);
  out.push_back(']');
  return out;
}

// Replaces the list on the first change, appends to it afterwards.
void Store(std::vector<std::string>& list, bool& changed,
           std::vector<std::string> items) {
  // The flag starts a fresh list once: with the default {x}, setting a and then b leaves {a, b},
  // not {x, a, b}.
  if (!changed) {
    list = std::move(items);
    changed = true;
  } else {
    // The items are a by-value copy owned by this call, so their strings can be moved out.
    list.insert(list.end(), std::make_move_iterator(items.begin()),
                std::make_move_iterator(items.end()));
  }
}

// The read-back of both list types: "[]" is the empty list, anything else
// loses its first and last characters and is read as CSV.
Result<std::vector<std::string>> ReadBracketed(std::string_view text) {
  if (text == "[]") return std::vector<std::string>();
  // A text too short to hold both brackets is read as empty, which yields an empty list and no
  // error.
  if (text.size() >= 2) {
    text.remove_prefix(1);
    text.remove_suffix(1);
  } else {
    text = {};
  }
  return readAsCSV(text);
}

}  // namespace

// Parsing comes before Store, so a rejected text leaves both the list and changed_ as they were,
// and the next good text still replaces the default. An empty text clears the default on the first
// call and adds nothing on later ones.
Error stringSliceValue::Set(std::string_view text) {
  Result<List> items = readAsCSV(text);
  if (items.error) return items.error;
  Store(*p_, changed_, std::move(items.value));
  return Error();
}

std::string stringSliceValue::String() const { return Bracketed(*p_); }

// The whole text is one item: "a,b" adds a single item here, where stringSliceValue would add two.
// An empty text adds an empty item.
Error stringArrayValue::Set(std::string_view text) {
  Store(*p_, changed_, List{std::string(text)});
  return Error();
}

// Though Set does not split at commas, the items are still written as CSV, so that an item holding
// a comma is quoted and comes back whole through ReadBracketed.
std::string stringArrayValue::String() const { return Bracketed(*p_); }

using List = std::vector<std::string>;

// The empty shorthand defines the flag without a one-letter form.
List* FlagSet::StringSlice(std::string_view name, List value,
                           std::string_view usage) {
  return internal::DefineOwned<stringSliceValue>(*this, name, "",
                                                 std::move(value), usage);
}

List* FlagSet::StringSliceP(std::string_view name, std::string_view shorthand,
                            List value, std::string_view usage) {
  return internal::DefineOwned<stringSliceValue>(*this, name, shorthand,
                                                 std::move(value), usage);
}

// Set writes through the pointer the value keeps, so the caller's list must stay alive while the
// flag is in use.
void FlagSet::StringSliceVar(List* p, std::string_view name, List value,
                             std::string_view usage) {
  internal::DefineOver<stringSliceValue>(*this, p, name, "", std::move(value),
                                         usage);
}

void FlagSet::StringSliceVarP(List* p, std::string_view name,
                              std::string_view shorthand, List value,
                              std::string_view usage) {
  internal::DefineOver<stringSliceValue>(*this, p, name, shorthand,
                                         std::move(value), usage);
}

// The type name passed here must equal the one the value reports.
Result<List> FlagSet::GetStringSlice(std::string_view name) const {
  return getFlagType<List>(name, "stringSlice", ReadBracketed);
}

List* FlagSet::StringArray(std::string_view name, List value,
                           std::string_view usage) {
  return internal::DefineOwned<stringArrayValue>(*this, name, "",
                                                 std::move(value), usage);
}

List* FlagSet::StringArrayP(std::string_view name, std::string_view shorthand,
                            List value, std::string_view usage) {
  return internal::DefineOwned<stringArrayValue>(*this, name, shorthand,
                                                 std::move(value), usage);
}

void FlagSet::StringArrayVar(List* p, std::string_view name, List value,
                             std::string_view usage) {
  internal::DefineOver<stringArrayValue>(*this, p, name, "", std::move(value),
                                         usage);
}

void FlagSet::StringArrayVarP(List* p, std::string_view name,
                              std::string_view shorthand, List value,
                              std::string_view usage) {
  internal::DefineOver<stringArrayValue>(*this, p, name, shorthand,
                                         std::move(value), usage);
}

// Shares its reader with GetStringSlice because both types write the same text; only the type name
// tells them apart.
Result<List> FlagSet::GetStringArray(std::string_view name) const {
  return getFlagType<List>(name, "stringArray", ReadBracketed);
}

}  // namespace tavrik::flags
