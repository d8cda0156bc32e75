/*
 * Words the lookup errors' messages; ConversionError's Message is the key followed by its Reason,
 * and neither names the source of the value.
 */
#include "tavrik/config/lookup_errors.h"

#include "tavrik/base/quote.h"

namespace tavrik::config {

std::string KeyNotSetError::Message() const {
  return "config key " + Quote(key_) + " is not set";
}

std::string ConversionError::Reason() const {
  return "cannot convert " + Quote(value_) + " (" + kind_ + ") to " + type_;
}

std::string ConversionError::Message() const {
  return "config key " + Quote(key_) + ": " + Reason();
}

}  // namespace tavrik::config
