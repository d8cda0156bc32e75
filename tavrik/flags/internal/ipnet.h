// The IP network flag value.
#ifndef TAVRIK_FLAGS_INTERNAL_IPNET_H_
#define TAVRIK_FLAGS_INTERNAL_IPNET_H_

#include <string>
#include <string_view>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/net.h"

namespace tavrik::flags::internal {

// A network writing through to a variable: the caller's, or one it owns
// itself. Set trims white space and parses CIDR notation
// ("192.168.1.77/24" stores 192.168.1.0 with a 24-bit mask); a rejected
// text fails with "invalid CIDR address: TEXT" and keeps the old network.
// String is IPNetString ("192.168.1.0/24", "<nil>" for none). Its type name
// is "ipNet".
class TAVRIK_EXPORT ipNetValue : public Value {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  ipNetValue(IPNet val, IPNet* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit ipNetValue(IPNet val) : owned_(std::move(val)), p_(&owned_) {}
  ipNetValue(const ipNetValue&) = delete;
  ipNetValue& operator=(const ipNetValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override { return IPNetString(*p_); }
  std::string Type() const override { return "ipNet"; }

  // The variable the value writes to.
  IPNet* Target() const { return p_; }

 private:
  IPNet owned_;
  IPNet* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_IPNET_H_
