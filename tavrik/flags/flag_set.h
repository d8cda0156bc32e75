// FlagSet: a group of flag definitions, the POSIX/GNU-style parser over them
// and their usage text, plus the process-wide set CommandLine.
//
// Long flags are written --name, --name=value or --name value; one-byte
// shorthands -n, -nvalue, -n=value or -n value, and may be grouped (-abc).
// "--" ends flag parsing. Positional arguments may stand between flags.
#ifndef TAVRIK_FLAGS_FLAG_SET_H_
#define TAVRIK_FLAGS_FLAG_SET_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/base/result.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/internal/flag_index.h"
#include "tavrik/flags/net.h"

namespace tavrik::flags {

class TAVRIK_EXPORT FlagSet {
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
  // As SetOutput, but the stream is asked of `source` only when the set
  // first needs it, so that a set that never writes never makes one (a
  // stream costs its construction, and the first one the locale's).
  void SetOutputSource(std::function<std::ostream&()> source);
  // The stream messages go to.
  std::ostream& Output() const;
  // The stream set with SetOutput or SetOutputSource, or null when none was
  // set.
  std::ostream* OutputStream() const;

  // True: positional arguments may stand between flags.
  void SetInterspersed(bool interspersed);
  // True: unknown flags are skipped instead of failing the parse.
  void SetIgoreUnknownFlags(bool ignore);

  // Sets the name normalisation and re-keys the flags defined so far.
  void SetNormalizeFunc(NormalizeFunc n);
  // The normalisation function; the identity when none was set.
  NormalizeFunc GetNormalizeFunc() const;

  bool Parsed() const { return parsed_; }
  // A number that changes whenever a flag is added or the normalisation is
  // set, and that no other set ever had: callers that derive something from
  // the definitions can tell whether it is still current.
  std::uint64_t DefinitionStamp() const { return definitionStamp_; }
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
  const Flag* Lookup(std::string_view name) const;
  Flag* Lookup(std::string_view name) {
    return const_cast<Flag*>(std::as_const(*this).Lookup(name));
  }
  // The flag with this one-byte shorthand, or null (also for ""). More than
  // one byte is a programming error (message written, ProgrammingError).
  const Flag* ShorthandLookup(std::string_view name) const;
  Flag* ShorthandLookup(std::string_view name) {
    return const_cast<Flag*>(std::as_const(*this).ShorthandLookup(name));
  }
  // True when the flag exists and was set.
  bool Changed(std::string_view name) const;
  // At least one flag defined.
  bool HasFlags() const { return !formal_.empty(); }
  // At least one defined flag that is neither hidden nor deprecated.
  bool HasAvailableFlags() const;

  // Number of flags that were set.
  int NFlag() const { return static_cast<int>(orderedActual_.size()); }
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
  // Not const: fn may change the flags, and the sorted order is cached.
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

  // Texts restricted to `choices` (enum.h), read back with GetString. A
  // value outside them fails the parse with "must be one of a, b, c"; the
  // usage text gets " (one of a|b|c)" appended. A default outside the
  // choices throws ProgrammingError.
  std::string* Enum(std::string_view name, std::string_view value,
                    std::vector<std::string> choices, std::string_view usage);
  std::string* EnumP(std::string_view name, std::string_view shorthand,
                     std::string_view value, std::vector<std::string> choices,
                     std::string_view usage);
  void EnumVar(std::string* p, std::string_view name, std::string_view value,
               std::vector<std::string> choices, std::string_view usage);
  void EnumVarP(std::string* p, std::string_view name,
                std::string_view shorthand, std::string_view value,
                std::vector<std::string> choices, std::string_view usage);

  // Signed integers of 64, 8, 16, 32 and 64 bits ("int", "int8", "int16",
  // "int32", "int64"). Texts take an optional sign and a C-style base prefix
  // ("0x1F", "010"); a rejected text leaves 0, or the nearest bound when out
  // of range.
  std::int64_t* Int(std::string_view name, std::int64_t value,
                    std::string_view usage);
  std::int64_t* IntP(std::string_view name, std::string_view shorthand,
                     std::int64_t value, std::string_view usage);
  void IntVar(std::int64_t* p, std::string_view name, std::int64_t value,
              std::string_view usage);
  void IntVarP(std::int64_t* p, std::string_view name,
               std::string_view shorthand, std::int64_t value,
               std::string_view usage);
  [[nodiscard]] Result<std::int64_t> GetInt(std::string_view name) const;
  std::int8_t* Int8(std::string_view name, std::int8_t value,
                    std::string_view usage);
  std::int8_t* Int8P(std::string_view name, std::string_view shorthand,
                     std::int8_t value, std::string_view usage);
  void Int8Var(std::int8_t* p, std::string_view name, std::int8_t value,
               std::string_view usage);
  void Int8VarP(std::int8_t* p, std::string_view name,
                std::string_view shorthand, std::int8_t value,
                std::string_view usage);
  [[nodiscard]] Result<std::int8_t> GetInt8(std::string_view name) const;
  std::int16_t* Int16(std::string_view name, std::int16_t value,
                      std::string_view usage);
  std::int16_t* Int16P(std::string_view name, std::string_view shorthand,
                       std::int16_t value, std::string_view usage);
  void Int16Var(std::int16_t* p, std::string_view name, std::int16_t value,
                std::string_view usage);
  void Int16VarP(std::int16_t* p, std::string_view name,
                 std::string_view shorthand, std::int16_t value,
                 std::string_view usage);
  [[nodiscard]] Result<std::int16_t> GetInt16(std::string_view name) const;
  std::int32_t* Int32(std::string_view name, std::int32_t value,
                      std::string_view usage);
  std::int32_t* Int32P(std::string_view name, std::string_view shorthand,
                       std::int32_t value, std::string_view usage);
  void Int32Var(std::int32_t* p, std::string_view name, std::int32_t value,
                std::string_view usage);
  void Int32VarP(std::int32_t* p, std::string_view name,
                 std::string_view shorthand, std::int32_t value,
                 std::string_view usage);
  [[nodiscard]] Result<std::int32_t> GetInt32(std::string_view name) const;
  std::int64_t* Int64(std::string_view name, std::int64_t value,
                      std::string_view usage);
  std::int64_t* Int64P(std::string_view name, std::string_view shorthand,
                       std::int64_t value, std::string_view usage);
  void Int64Var(std::int64_t* p, std::string_view name, std::int64_t value,
                std::string_view usage);
  void Int64VarP(std::int64_t* p, std::string_view name,
                 std::string_view shorthand, std::int64_t value,
                 std::string_view usage);
  [[nodiscard]] Result<std::int64_t> GetInt64(std::string_view name) const;

  // Unsigned integers ("uint", "uint8", ... "uint64"): as the signed ones,
  // without a sign.
  std::uint64_t* Uint(std::string_view name, std::uint64_t value,
                      std::string_view usage);
  std::uint64_t* UintP(std::string_view name, std::string_view shorthand,
                       std::uint64_t value, std::string_view usage);
  void UintVar(std::uint64_t* p, std::string_view name, std::uint64_t value,
               std::string_view usage);
  void UintVarP(std::uint64_t* p, std::string_view name,
                std::string_view shorthand, std::uint64_t value,
                std::string_view usage);
  [[nodiscard]] Result<std::uint64_t> GetUint(std::string_view name) const;
  std::uint8_t* Uint8(std::string_view name, std::uint8_t value,
                      std::string_view usage);
  std::uint8_t* Uint8P(std::string_view name, std::string_view shorthand,
                       std::uint8_t value, std::string_view usage);
  void Uint8Var(std::uint8_t* p, std::string_view name, std::uint8_t value,
                std::string_view usage);
  void Uint8VarP(std::uint8_t* p, std::string_view name,
                 std::string_view shorthand, std::uint8_t value,
                 std::string_view usage);
  [[nodiscard]] Result<std::uint8_t> GetUint8(std::string_view name) const;
  std::uint16_t* Uint16(std::string_view name, std::uint16_t value,
                        std::string_view usage);
  std::uint16_t* Uint16P(std::string_view name, std::string_view shorthand,
                         std::uint16_t value, std::string_view usage);
  void Uint16Var(std::uint16_t* p, std::string_view name, std::uint16_t value,
                 std::string_view usage);
  void Uint16VarP(std::uint16_t* p, std::string_view name,
                  std::string_view shorthand, std::uint16_t value,
                  std::string_view usage);
  [[nodiscard]] Result<std::uint16_t> GetUint16(std::string_view name) const;
  std::uint32_t* Uint32(std::string_view name, std::uint32_t value,
                        std::string_view usage);
  std::uint32_t* Uint32P(std::string_view name, std::string_view shorthand,
                         std::uint32_t value, std::string_view usage);
  void Uint32Var(std::uint32_t* p, std::string_view name, std::uint32_t value,
                 std::string_view usage);
  void Uint32VarP(std::uint32_t* p, std::string_view name,
                  std::string_view shorthand, std::uint32_t value,
                  std::string_view usage);
  [[nodiscard]] Result<std::uint32_t> GetUint32(std::string_view name) const;
  std::uint64_t* Uint64(std::string_view name, std::uint64_t value,
                        std::string_view usage);
  std::uint64_t* Uint64P(std::string_view name, std::string_view shorthand,
                         std::uint64_t value, std::string_view usage);
  void Uint64Var(std::uint64_t* p, std::string_view name, std::uint64_t value,
                 std::string_view usage);
  void Uint64VarP(std::uint64_t* p, std::string_view name,
                  std::string_view shorthand, std::uint64_t value,
                  std::string_view usage);
  [[nodiscard]] Result<std::uint64_t> GetUint64(std::string_view name) const;

  // Floating-point numbers ("float32", "float64"), written back in the shortest
  // text that reads back as the same value ("0.1", "1e+06", "+Inf"). Out of
  // range texts leave an infinity, malformed ones 0.
  float* Float32(std::string_view name, float value, std::string_view usage);
  float* Float32P(std::string_view name, std::string_view shorthand,
                  float value, std::string_view usage);
  void Float32Var(float* p, std::string_view name, float value,
                  std::string_view usage);
  void Float32VarP(float* p, std::string_view name, std::string_view shorthand,
                   float value, std::string_view usage);
  [[nodiscard]] Result<float> GetFloat32(std::string_view name) const;
  double* Float64(std::string_view name, double value, std::string_view usage);
  double* Float64P(std::string_view name, std::string_view shorthand,
                   double value, std::string_view usage);
  void Float64Var(double* p, std::string_view name, double value,
                  std::string_view usage);
  void Float64VarP(double* p, std::string_view name, std::string_view shorthand,
                   double value, std::string_view usage);
  [[nodiscard]] Result<double> GetFloat64(std::string_view name) const;

  // Durations ("duration"): "300ms", "1h30m", written back as "1h30m0s"; a
  // rejected text leaves 0.
  std::chrono::nanoseconds* Duration(std::string_view name,
                                     std::chrono::nanoseconds value,
                                     std::string_view usage);
  std::chrono::nanoseconds* DurationP(std::string_view name,
                                      std::string_view shorthand,
                                      std::chrono::nanoseconds value,
                                      std::string_view usage);
  void DurationVar(std::chrono::nanoseconds* p, std::string_view name,
                   std::chrono::nanoseconds value, std::string_view usage);
  void DurationVarP(std::chrono::nanoseconds* p, std::string_view name,
                    std::string_view shorthand, std::chrono::nanoseconds value,
                    std::string_view usage);
  [[nodiscard]] Result<std::chrono::nanoseconds> GetDuration(
      std::string_view name) const;

  // Lists of texts. "stringSlice" reads each argument as comma-separated values
  // (with double-quoted fields); "stringArray" takes each argument whole. The
  // first occurrence replaces the default, later ones append.
  std::vector<std::string>* StringSlice(std::string_view name,
                                        std::vector<std::string> value,
                                        std::string_view usage);
  std::vector<std::string>* StringSliceP(std::string_view name,
                                         std::string_view shorthand,
                                         std::vector<std::string> value,
                                         std::string_view usage);
  void StringSliceVar(std::vector<std::string>* p, std::string_view name,
                      std::vector<std::string> value, std::string_view usage);
  void StringSliceVarP(std::vector<std::string>* p, std::string_view name,
                       std::string_view shorthand,
                       std::vector<std::string> value, std::string_view usage);
  [[nodiscard]] Result<std::vector<std::string>> GetStringSlice(
      std::string_view name) const;
  std::vector<std::string>* StringArray(std::string_view name,
                                        std::vector<std::string> value,
                                        std::string_view usage);
  std::vector<std::string>* StringArrayP(std::string_view name,
                                         std::string_view shorthand,
                                         std::vector<std::string> value,
                                         std::string_view usage);
  void StringArrayVar(std::vector<std::string>* p, std::string_view name,
                      std::vector<std::string> value, std::string_view usage);
  void StringArrayVarP(std::vector<std::string>* p, std::string_view name,
                       std::string_view shorthand,
                       std::vector<std::string> value, std::string_view usage);
  [[nodiscard]] Result<std::vector<std::string>> GetStringArray(
      std::string_view name) const;

  // Lists of decimal integers ("intSlice", "uintSlice") and booleans
  // ("boolSlice"), given comma-separated or by repeating the flag.
  std::vector<std::int64_t>* IntSlice(std::string_view name,
                                      std::vector<std::int64_t> value,
                                      std::string_view usage);
  std::vector<std::int64_t>* IntSliceP(std::string_view name,
                                       std::string_view shorthand,
                                       std::vector<std::int64_t> value,
                                       std::string_view usage);
  void IntSliceVar(std::vector<std::int64_t>* p, std::string_view name,
                   std::vector<std::int64_t> value, std::string_view usage);
  void IntSliceVarP(std::vector<std::int64_t>* p, std::string_view name,
                    std::string_view shorthand, std::vector<std::int64_t> value,
                    std::string_view usage);
  [[nodiscard]] Result<std::vector<std::int64_t>> GetIntSlice(
      std::string_view name) const;
  std::vector<std::uint64_t>* UintSlice(std::string_view name,
                                        std::vector<std::uint64_t> value,
                                        std::string_view usage);
  std::vector<std::uint64_t>* UintSliceP(std::string_view name,
                                         std::string_view shorthand,
                                         std::vector<std::uint64_t> value,
                                         std::string_view usage);
  void UintSliceVar(std::vector<std::uint64_t>* p, std::string_view name,
                    std::vector<std::uint64_t> value, std::string_view usage);
  void UintSliceVarP(std::vector<std::uint64_t>* p, std::string_view name,
                     std::string_view shorthand,
                     std::vector<std::uint64_t> value, std::string_view usage);
  [[nodiscard]] Result<std::vector<std::uint64_t>> GetUintSlice(
      std::string_view name) const;
  std::vector<bool>* BoolSlice(std::string_view name, std::vector<bool> value,
                               std::string_view usage);
  std::vector<bool>* BoolSliceP(std::string_view name,
                                std::string_view shorthand,
                                std::vector<bool> value,
                                std::string_view usage);
  void BoolSliceVar(std::vector<bool>* p, std::string_view name,
                    std::vector<bool> value, std::string_view usage);
  void BoolSliceVarP(std::vector<bool>* p, std::string_view name,
                     std::string_view shorthand, std::vector<bool> value,
                     std::string_view usage);
  [[nodiscard]] Result<std::vector<bool>> GetBoolSlice(
      std::string_view name) const;

  // IP addresses: lists ("ipSlice") and single ones ("ip"), IPv4 masks
  // ("ipMask": "255.255.255.0" or "ffffff00") and networks ("ipNet":
  // "192.168.1.0/24"). A rejected text keeps the old value.
  std::vector<flags::IP>* IPSlice(std::string_view name,
                                  std::vector<flags::IP> value,
                                  std::string_view usage);
  std::vector<flags::IP>* IPSliceP(std::string_view name,
                                   std::string_view shorthand,
                                   std::vector<flags::IP> value,
                                   std::string_view usage);
  void IPSliceVar(std::vector<flags::IP>* p, std::string_view name,
                  std::vector<flags::IP> value, std::string_view usage);
  void IPSliceVarP(std::vector<flags::IP>* p, std::string_view name,
                   std::string_view shorthand, std::vector<flags::IP> value,
                   std::string_view usage);
  [[nodiscard]] Result<std::vector<flags::IP>> GetIPSlice(
      std::string_view name) const;
  flags::IP* IP(std::string_view name, flags::IP value, std::string_view usage);
  flags::IP* IPP(std::string_view name, std::string_view shorthand,
                 flags::IP value, std::string_view usage);
  void IPVar(flags::IP* p, std::string_view name, flags::IP value,
             std::string_view usage);
  void IPVarP(flags::IP* p, std::string_view name, std::string_view shorthand,
              flags::IP value, std::string_view usage);
  [[nodiscard]] Result<flags::IP> GetIP(std::string_view name) const;
  flags::IPMask* IPMask(std::string_view name, flags::IPMask value,
                        std::string_view usage);
  flags::IPMask* IPMaskP(std::string_view name, std::string_view shorthand,
                         flags::IPMask value, std::string_view usage);
  void IPMaskVar(flags::IPMask* p, std::string_view name, flags::IPMask value,
                 std::string_view usage);
  void IPMaskVarP(flags::IPMask* p, std::string_view name,
                  std::string_view shorthand, flags::IPMask value,
                  std::string_view usage);
  [[nodiscard]] Result<flags::IPMask> GetIPv4Mask(std::string_view name) const;
  flags::IPNet* IPNet(std::string_view name, flags::IPNet value,
                      std::string_view usage);
  flags::IPNet* IPNetP(std::string_view name, std::string_view shorthand,
                       flags::IPNet value, std::string_view usage);
  void IPNetVar(flags::IPNet* p, std::string_view name, flags::IPNet value,
                std::string_view usage);
  void IPNetVarP(flags::IPNet* p, std::string_view name,
                 std::string_view shorthand, flags::IPNet value,
                 std::string_view usage);
  [[nodiscard]] Result<flags::IPNet> GetIPNet(std::string_view name) const;

  // Counters ("count"): every occurrence without a value adds one ("-vvv" is
  // 3), an inline value sets the count ("--verbose=5"). No default: they start
  // at 0.
  std::int64_t* Count(std::string_view name, std::string_view usage);
  std::int64_t* CountP(std::string_view name, std::string_view shorthand,
                       std::string_view usage);
  void CountVar(std::int64_t* p, std::string_view name, std::string_view usage);
  void CountVarP(std::int64_t* p, std::string_view name,
                 std::string_view shorthand, std::string_view usage);
  [[nodiscard]] Result<std::int64_t> GetCount(std::string_view name) const;

 private:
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

  // Flags in key order, in one shared block, so that a visit holds on to
  // the view it walks while a nested one may replace the cached one.
  struct SortedView {
    std::shared_ptr<Flag*[]> flags;
    std::size_t size = 0;
  };

  // Runs `name` through the normalisation (no copy when there is none).
  NormalizedName normalizeFlagName(std::string_view name);
  Flag* lookupNormalized(std::string_view name) const;
  Error flagTextOfType(std::string_view name, std::string_view ftype,
                       std::string& text) const;
  // Writes `message` to Output() and throws it as a ProgrammingError.
  [[noreturn]] void fatal(const std::string& message) const;

  // The rest of AddFlag once the flag is filed under its key: keeping the
  // record and filing its shorthand.
  void addFiled(std::shared_ptr<Flag> flag);
  // Sets a flag already looked up: the value, the first-change bookkeeping
  // and the deprecation notice of Set.
  Error setFlag(Flag& flag, std::string_view value);
  // The parser, over a callable Fn(Flag&, std::string_view) -> Error: Parse
  // hands it setFlag directly, ParseAll the caller's function.
  template <typename Fn>
  Error parseImpl(const std::vector<std::string>& arguments, Fn& fn,
                  bool printOnExit);
  template <typename Fn>
  Error parseArgs(const std::vector<std::string>& args, Fn& fn);
  template <typename Fn>
  Error parseLongArg(const std::string& s, const std::vector<std::string>& args,
                     std::size_t& next, Fn& fn);
  template <typename Fn>
  Error parseShortArg(const std::string& s,
                      const std::vector<std::string>& args, std::size_t& next,
                      Fn& fn);
  template <typename Fn>
  Error parseSingleShortArg(std::string_view& shorthands,
                            const std::vector<std::string>& args,
                            std::size_t& next, Fn& fn);
  // The failure path: builds the error and, unless errors are returned,
  // prints it and runs the usage hook.
  Error failf(std::string message);
  // Runs the usage hook that applies to this set.
  void usage();
  void defaultUsage();

  // The flags of `keyed` in key order (sorting `keyed`).
  static SortedView sortKeyed(std::pair<std::string_view, Flag*>* keyed,
                              std::size_t n);
  static SortedView sortFlags(const internal::FlagIndex& flags);
  SortedView sortActual() const;

  static std::uint64_t NextStamp();

  std::string name_;
  std::uint64_t definitionStamp_ = NextStamp();
  bool parsed_ = false;
  // The flags this set marked changed, in the order of their first set
  // (a flag is changed once, so it is here at most once; orderedFormal_
  // owns it).
  std::vector<Flag*> orderedActual_;
  SortedView sortedActual_;
  // Keys to records that orderedFormal_ owns.
  internal::FlagIndex formal_;
  std::vector<std::shared_ptr<Flag>> orderedFormal_;
  SortedView sortedFormal_;
  // The flags with a shorthand, by its byte: sets have few, so a short
  // list searched in order is as quick as a table of every byte, and far
  // smaller.
  std::vector<std::pair<unsigned char, Flag*>> shorthands_;
  Flag* flagOfShorthand(unsigned char c) const;
  std::vector<std::string> args_;
  int argsLenAtDash_ = 0;
  ErrorHandling errorHandling_ = HandleByReturn;
  // Null until asked of outputSource_, when one is set.
  mutable std::ostream* output_ = nullptr;
  std::function<std::ostream&()> outputSource_;
  bool interspersed_ = false;
  NormalizeFunc normalizeNameFunc_;
  bool ignoreUnknownFlags_ = false;
};

// A new set; see FlagSet(name, errorHandling).
TAVRIK_EXPORT std::unique_ptr<FlagSet> NewFlagSet(std::string name,
                                                  ErrorHandling errorHandling);

// The single error value returned when help is requested and no help flag
// is defined ("quillet: help requested"); compare by identity.
TAVRIK_EXPORT const Error& ErrHelp();

// The process-wide set, named after the program path, HandleByExit.
TAVRIK_EXPORT FlagSet& CommandLine();

// The process-wide usage function, used in place of the hook of a failing
// CommandLine. Its default writes "Usage of PROGRAM:" to standard error and
// then calls PrintDefaults().
TAVRIK_EXPORT std::function<void()>& Usage();

// Writes CommandLine's usage text to its output.
TAVRIK_EXPORT void PrintDefaults();

// The value placeholder of the flag and its help text: the text between the
// first pair of backquotes in Usage (which are then removed), else a name
// derived from the value type.
TAVRIK_EXPORT std::pair<std::string, std::string> UnquoteUsage(
    const Flag& flag);

}  // namespace tavrik::flags

#endif  // TAVRIK_FLAGS_FLAG_SET_H_
