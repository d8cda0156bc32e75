// The floating-point value types' definers and read-back.
#include "tavrik/flags/internal/float.h"

#include "tavrik/flags/flag_set.h"
#include "tavrik/flags/internal/define.h"

namespace tavrik::flags {

using internal::float32Value;
using internal::float64Value;

// Defines flags over float and double variables and reads their values back from text. The
// definers differ in two choices: whether the value owns its variable or writes through to the
// caller's, and whether a shorthand is given, the forms without one passing an empty string. The
// getters hand getFlagType the flag's name, the type name and a reader that parses the text at the
// matching width.
float* FlagSet::Float32(std::string_view name, float value,
                        std::string_view usage) {
  return internal::DefineOwned<float32Value>(*this, name, "", value, usage);
}

float* FlagSet::Float32P(std::string_view name, std::string_view shorthand,
                         float value, std::string_view usage) {
  return internal::DefineOwned<float32Value>(*this, name, shorthand, value,
                                             usage);
}

void FlagSet::Float32Var(float* p, std::string_view name, float value,
                         std::string_view usage) {
  // Defining the flag already stores value into *p, so whatever the variable held before is lost.
  // The flag keeps writing through p, which has to stay valid as long as the flag is in use.
  internal::DefineOver<float32Value>(*this, p, name, "", value, usage);
}

void FlagSet::Float32VarP(float* p, std::string_view name,
                          std::string_view shorthand, float value,
                          std::string_view usage) {
  internal::DefineOver<float32Value>(*this, p, name, shorthand, value, usage);
}

Result<float> FlagSet::GetFloat32(std::string_view name) const {
  return getFlagType<float>(
      name, float32Value::TypeName(), [](std::string_view text) {
        // The parser returns a double even at width 32, so the result is rebuilt as a float, with
        // the error carried along beside the converted number.
        Result<double> parsed = ParseDecimalFloat(text, 32);
        return Result<float>(static_cast<float>(parsed.value), parsed.error);
      });
}

double* FlagSet::Float64(std::string_view name, double value,
                         std::string_view usage) {
  return internal::DefineOwned<float64Value>(*this, name, "", value, usage);
}

double* FlagSet::Float64P(std::string_view name, std::string_view shorthand,
                          double value, std::string_view usage) {
  return internal::DefineOwned<float64Value>(*this, name, shorthand, value,
                                             usage);
}

void FlagSet::Float64Var(double* p, std::string_view name, double value,
                         std::string_view usage) {
  internal::DefineOver<float64Value>(*this, p, name, "", value, usage);
}

void FlagSet::Float64VarP(double* p, std::string_view name,
                          std::string_view shorthand, double value,
                          std::string_view usage) {
  internal::DefineOver<float64Value>(*this, p, name, shorthand, value, usage);
}

Result<double> FlagSet::GetFloat64(std::string_view name) const {
  // Width 64 already yields a double, so the parser's result passes through unchanged.
  return getFlagType<double>(
      name, float64Value::TypeName(),
      [](std::string_view text) { return ParseDecimalFloat(text, 64); });
}

}  // namespace tavrik::flags
