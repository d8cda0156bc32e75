/*
 * Builds the message texts of the codec errors and finds the codec for a type name. The list of
 * names and the comparisons in CodecFor are separate, so a new name has to be added to both.
 */
#include "tavrik/formats/codec.h"

#include <fmt/core.h>

#include <array>

#include "tavrik/formats/hcl.h"
#include "tavrik/formats/json_codec.h"
#include "tavrik/formats/properties.h"
#include "tavrik/formats/toml_codec.h"
#include "tavrik/formats/yaml_codec.h"

namespace tavrik::formats {

std::string ParseError::Message() const {
  // Without a line the column is dropped too: ("toml", 0, 0, "bad") reads "toml: bad".
  if (line_ <= 0) return fmt::format("{}: {}", format_, reason_);
  return fmt::format("{}: line {}, column {}: {}", format_, line_, column_,
                     reason_);
}

std::string EncodeError::Message() const {
  if (path_.empty()) return fmt::format("{}: {}", format_, reason_);
  return fmt::format("{}: key \"{}\": {}", format_, path_, reason_);
}

namespace {

constexpr std::array<std::string_view, 8> kTypes = {
    "json", "toml", "yaml", "yml", "properties", "props", "prop", "hcl"};

}  // namespace

std::span<const std::string_view> SupportedTypes() { return kTypes; }

const Codec* CodecFor(std::string_view type) {
  std::string lower(type);
  for (char& c : lower) {
    // Folds ASCII letters only, whatever the locale, so "YmL" matches "yml".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (lower == "json") return &JsonCodec();
  if (lower == "toml") return &TomlCodec();
  if (lower == "yaml" || lower == "yml") return &YamlCodec();
  if (lower == "properties" || lower == "props" || lower == "prop")
    return &PropertiesCodec();
  if (lower == "hcl") return &HclCodec();
  return nullptr;
}

}  // namespace tavrik::formats
