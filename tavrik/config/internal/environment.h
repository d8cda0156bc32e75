// The process environment as lookups read it: each thread keeps an index of
// the environment table by variable name and checks at every lookup whether
// the table changed, at a cost that does not grow with the table.
//
// setenv and putenv add a new variable at the end of the table, and unsetenv
// moves the entries after the one it removes: a change always shows at the
// end. So the check compares the table's address and its last entries (and
// its terminating null) with the ones the index was built from, and, once
// changes have been seen, every entry from the first one ever seen to change
// on: a program that sets and unsets variables as it runs has them all
// compared. Values are read through the table at each lookup, so a value
// replaced or edited in place is seen too.
#ifndef TAVRIK_CONFIG_INTERNAL_ENVIRONMENT_H_
#define TAVRIK_CONFIG_INTERNAL_ENVIRONMENT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrik::config::internal {

// The name of a variable that a cached lookup reads each time it is used,
// with a number that lets every thread's index remember where the variable
// is without searching for it.
struct VariableName {
  static constexpr std::uint32_t kNoId = ~std::uint32_t{0};
  std::string text;
  std::uint32_t id = kNoId;
};

// The number of `name`, the same for every caller; kNoId once very many
// names have been numbered (the names are kept for the life of the process).
std::uint32_t InternVariable(std::string_view name);

class Environment {
 public:
  // The calling thread's index, checked against the environment as it is
  // now; null while the thread's objects are being destroyed (a lookup from
  // a destructor at exit).
  static Environment* Current();

  // The value of the variable, "" when it is not set. The view points into
  // the environment and is valid until it changes.
  std::string_view Value(std::string_view name,
                         std::uint32_t id = VariableName::kNoId);
  std::string_view Value(const VariableName& name) {
    return Value(name.text, name.id);
  }

 private:
  static constexpr std::int32_t kUnset = -1;
  static constexpr std::int32_t kUnknown = -2;

  // How many entries at the end of the table are always compared.
  static constexpr std::size_t kTail = 8;

  // True when the table is still the one the index was built from, as far
  // as its address and the entries from watched_ on tell.
  bool Unchanged() const;
  void Rebuild();
  // The position of the variable in the table, or kUnset.
  std::int32_t Find(std::string_view name) const;

  char** table_ = nullptr;
  // The entries the index was built from, and the terminating null.
  std::vector<const char*> entries_{nullptr};
  // The first entry compared by Unchanged; the first position seen to
  // change, if any was.
  std::size_t watched_ = 0;
  std::size_t changedFrom_ = ~std::size_t{0};
  std::unordered_map<std::string_view, std::int32_t> by_name_;
  // By VariableName::id: the position found, kUnset, or kUnknown.
  std::vector<std::int32_t> by_id_;
};

// The value of the variable through `env` (from Environment::Current), or
// through getenv when that is null.
std::string ReadVariable(Environment* env, const VariableName& name);

}  // namespace tavrik::config::internal

#endif  // TAVRIK_CONFIG_INTERNAL_ENVIRONMENT_H_
