#include "tavrik/base/error.h"

namespace tavrik {

const std::string& Error::Message() const {
  static const std::string kEmpty;
  return rep_ == nullptr ? kEmpty : rep_->message;
}

}  // namespace tavrik
