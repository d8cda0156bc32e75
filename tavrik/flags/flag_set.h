// FlagSet: a group of flag definitions, the POSIX/GNU-style parser over them
// and their usage text, plus the process-wide set CommandLine.
//
// Long flags are written --name, --name=value or --name value; one-byte
// shorthands -n, -nvalue, -n=value or -n value, and may be grouped (-abc).
// "--" ends flag parsing. Positional arguments may stand between flags.
#ifndef TAVRIK_FLAGS_FLAG_SET_H_
#define TAVRIK_FLAGS_FLAG_SET_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/result.h"
#include "tavrik/flags/flag.h"

namespace tavrik::flags {

class FlagSet {
 public:
  // Maps a long name to the key it is filed under.
  using NormalizeFunc =
      std::function<NormalizedName(FlagSet&, std::string_view)>;
  // Called by ParseAll for every flag occurrence with its value text.
  using ParseFunc = std::function<Error(Flag& flag, std::string_view value)>;

  // An empty set, as NewFlagSet makes it.
  FlagSet(std::string name, ErrorHandling errorHandling);
  // A zero-initialised set: no name, not interspersed, unsorted; see Init.
  FlagSet();

  // Called when a parse fails or help is requested; unset: the default usage
  // ("Usage of NAME:" and the usage text).
  std::function<void()> Usage;
  // True: visiting and usage text in ascending name order; false: in
  // definition order.
  bool SortFlags = true;

  // Sets the name and the mode and forgets an earlier "--" position; the
  // other settings keep their values.
  void Init(std::string name, ErrorHandling errorHandling);

  // Where messages and usage text go; null means standard error.
  void SetOutput(std::ostream* output);
  // The stream messages go to.
  std::ostream& Output() const;
  // The stream set with SetOutput, or null when none was set.
  std::ostream* OutputStream() const { return output_; }

  // True: positional arguments may stand between flags.
  void SetInterspersed(bool interspersed);
  // True: unknown flags are skipped instead of failing the parse.
  void SetIgoreUnknownFlags(bool ignore);

  // Sets the name normalisation and re-keys the flags defined so far.
  void SetNormalizeFunc(NormalizeFunc n);
  // The normalisation function; the identity when none was set.
  NormalizeFunc GetNormalizeFunc() const;

  bool Parsed() const { return parsed_; }
  const std::string& Name() const { return name_; }
  ErrorHandling GetErrorHandling() const { return errorHandling_; }

  // Defines a flag over `value` (its DefValue is value->String()) and returns
  // the record, on which callers may set NoOptDefVal. Throws
  // ProgrammingError when the name is taken or the shorthand is invalid or
  // taken, after writing the message to Output().
  Flag* VarPF(std::shared_ptr<flags::Value> value, std::string_view name,
              std::string_view shorthand, std::string_view usage);
  void VarP(std::shared_ptr<flags::Value> value, std::string_view name,
            std::string_view shorthand, std::string_view usage);
  void Var(std::shared_ptr<flags::Value> value, std::string_view name,
           std::string_view usage);

  // Files a ready record under its normalised name (stored back into
  // flag->Name) and its shorthand. Throws as VarPF does.
  void AddFlag(std::shared_ptr<Flag> flag);
  // Adds the records of `newSet` whose names this set does not have yet; the
  // records are shared, not copied. Null does nothing.
  void AddFlagSet(const FlagSet* newSet);

  // The flag defined under the normalised `name`, or null.
  Flag* Lookup(std::string_view name) const;
  // The flag with this one-byte shorthand, or null (also for ""). More than
  // one byte is a programming error (message written, ProgrammingError).
  Flag* ShorthandLookup(std::string_view name) const;
  // True when the flag exists and was set.
  bool Changed(std::string_view name) const;
  // At least one flag defined.
  bool HasFlags() const { return !formal_.empty(); }
  // At least one defined flag that is neither hidden nor deprecated.
  bool HasAvailableFlags() const;

  // Number of flags that were set.
  int NFlag() const { return static_cast<int>(actual_.size()); }
  // Positional arguments left by the last parse.
  const std::vector<std::string>& Args() const { return args_; }
  int NArg() const { return static_cast<int>(args_.size()); }
  // Positional argument `i`, or "" when out of range.
  std::string Arg(int i) const;
  // Number of positional arguments before "--"; -1 when none was met.
  int ArgsLenAtDash() const { return argsLenAtDash_; }

  [[nodiscard]] Error MarkDeprecated(std::string_view name,
                                     std::string_view usageMessage);
  [[nodiscard]] Error MarkShorthandDeprecated(std::string_view name,
                                              std::string_view usageMessage);
  [[nodiscard]] Error MarkHidden(std::string_view name);
  // Stores `values` under `key` in the flag's annotations.
  [[nodiscard]] Error SetAnnotation(std::string_view name, std::string_view key,
                                    std::vector<std::string> values);

  // Sets the flag's value from text and marks it changed; prints the
  // deprecation advice of a deprecated flag.
  [[nodiscard]] Error Set(std::string_view name, std::string_view value);

  // Calls fn for every defined flag (VisitAll) or every flag that was set
  // (Visit): by name when SortFlags, else in definition / setting order.
  void VisitAll(const std::function<void(Flag&)>& fn);
  void Visit(const std::function<void(Flag&)>& fn);

  // Parses the arguments (without the program name), setting the flags and
  // collecting positional arguments. Errors go by the set's ErrorHandling.
  [[nodiscard]] Error Parse(const std::vector<std::string>& arguments);
  // As Parse, but hands every (flag, value) occurrence to fn instead of
  // setting anything.
  [[nodiscard]] Error ParseAll(const std::vector<std::string>& arguments,
                               const ParseFunc& fn);

  // Writes FlagUsages() to Output().
  void PrintDefaults();
  // The aligned usage lines of the visible flags.
  std::string FlagUsages();
  // As FlagUsages, wrapping the help column into `cols` columns (0: none).
  std::string FlagUsagesWrapped(int cols);

  // Boolean flags; the definers without Var return a variable owned by the
  // flag record.
  bool* Bool(std::string_view name, bool value, std::string_view usage);
  bool* BoolP(std::string_view name, std::string_view shorthand, bool value,
              std::string_view usage);
  void BoolVar(bool* p, std::string_view name, bool value,
               std::string_view usage);
  void BoolVarP(bool* p, std::string_view name, std::string_view shorthand,
                bool value, std::string_view usage);
  [[nodiscard]] Result<bool> GetBool(std::string_view name) const;

  // String flags.
  std::string* String(std::string_view name, std::string_view value,
                      std::string_view usage);
  std::string* StringP(std::string_view name, std::string_view shorthand,
                       std::string_view value, std::string_view usage);
  void StringVar(std::string* p, std::string_view name, std::string_view value,
                 std::string_view usage);
  void StringVarP(std::string* p, std::string_view name,
                  std::string_view shorthand, std::string_view value,
                  std::string_view usage);
  [[nodiscard]] Result<std::string> GetString(std::string_view name) const;

  // Typed read-back shared by every GetX: looks `name` up, checks that its
  // value's type is `ftype` and converts its text with `convFunc`, a
  // callable from std::string_view to Result<T>. Errors give T's zero value.
  template <typename T, typename ConvFunc>
  [[nodiscard]] Result<T> getFlagType(std::string_view name,
                                      std::string_view ftype,
                                      ConvFunc&& convFunc) const {
    std::string text;
    if (Error err = flagTextOfType(name, ftype, text)) return {T{}, err};
    Result<T> result = std::forward<ConvFunc>(convFunc)(std::string_view(text));
    if (result.error) result.value = T{};
    return result;
  }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
      return std::hash<std::string_view>{}(s);
    }
  };
  using FlagMap = std::unordered_map<NormalizedName, std::shared_ptr<Flag>,
                                     NameHash, std::equal_to<>>;
  using SortedView = std::shared_ptr<const std::vector<Flag*>>;

  // Runs `name` through the normalisation (no copy when there is none).
  NormalizedName normalizeFlagName(std::string_view name);
  Flag* lookupNormalized(std::string_view name) const;
  Error flagTextOfType(std::string_view name, std::string_view ftype,
                       std::string& text) const;
  // Writes `message` to Output() and throws it as a ProgrammingError.
  [[noreturn]] void fatal(const std::string& message) const;

  Error parseImpl(const std::vector<std::string>& arguments,
                  const ParseFunc& fn, bool printOnExit);
  Error parseArgs(const std::vector<std::string>& args, const ParseFunc& fn);
  Error parseLongArg(const std::string& s, const std::vector<std::string>& args,
                     std::size_t& next, const ParseFunc& fn);
  Error parseShortArg(const std::string& s,
                      const std::vector<std::string>& args, std::size_t& next,
                      const ParseFunc& fn);
  Error parseSingleShortArg(std::string_view& shorthands,
                            const std::vector<std::string>& args,
                            std::size_t& next, const ParseFunc& fn);
  // The failure path: builds the error and, unless errors are returned,
  // prints it and runs the usage hook.
  Error failf(std::string message);
  // Runs the usage hook that applies to this set.
  void usage();
  void defaultUsage();

  static SortedView sortFlags(const FlagMap& flags);

  std::string name_;
  bool parsed_ = false;
  FlagMap actual_;
  std::vector<std::shared_ptr<Flag>> orderedActual_;
  SortedView sortedActual_;
  FlagMap formal_;
  std::vector<std::shared_ptr<Flag>> orderedFormal_;
  SortedView sortedFormal_;
  // Indexed by the shorthand byte; empty until the first shorthand.
  std::vector<Flag*> shorthands_;
  std::vector<std::string> args_;
  int argsLenAtDash_ = 0;
  ErrorHandling errorHandling_ = HandleByReturn;
  std::ostream* output_ = nullptr;
  bool interspersed_ = false;
  NormalizeFunc normalizeNameFunc_;
  bool ignoreUnknownFlags_ = false;
};

// A new set; see FlagSet(name, errorHandling).
std::unique_ptr<FlagSet> NewFlagSet(std::string name,
                                    ErrorHandling errorHandling);

// The single error value returned when help is requested and no help flag
// is defined ("quillet: help requested"); compare by identity.
const Error& ErrHelp();

// The process-wide set, named after the program path, HandleByExit.
FlagSet& CommandLine();

// The process-wide usage function, used in place of the hook of a failing
// CommandLine. Its default writes "Usage of PROGRAM:" to standard error and
// then calls PrintDefaults().
std::function<void()>& Usage();

// Writes CommandLine's usage text to its output.
void PrintDefaults();

// The value placeholder of the flag and its help text: the text between the
// first pair of backquotes in Usage (which are then removed), else a name
// derived from the value type.
std::pair<std::string, std::string> UnquoteUsage(const Flag& flag);

}  // namespace tavrik::flags

#endif  // TAVRIK_FLAGS_FLAG_SET_H_
