// The IP address flag values: one address ("ip"), a list of addresses
// ("ipSlice") and an IPv4 mask ("ipMask").
#ifndef TAVRIK_FLAGS_INTERNAL_IP_H_
#define TAVRIK_FLAGS_INTERNAL_IP_H_

#include <string>
#include <string_view>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/net.h"

namespace tavrik::flags::internal {

// One address writing through to a variable: the caller's, or one it owns
// itself. Set trims white space and parses the address (16-byte form); a
// rejected text fails with "failed to parse IP: %q" and keeps the old
// address. String is IPString ("<nil>" for none). Its type name is "ip".
class TAVRIK_EXPORT ipValue : public Value {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  ipValue(flags::IP val, flags::IP* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit ipValue(flags::IP val) : owned_(std::move(val)), p_(&owned_) {}
  ipValue(const ipValue&) = delete;
  ipValue& operator=(const ipValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override { return IPString(*p_); }
  std::string Type() const override { return "ip"; }

  // The variable the value writes to.
  flags::IP* Target() const { return p_; }

 private:
  flags::IP owned_;
  flags::IP* p_;
};

// A list of addresses writing through to a variable: the caller's, or one
// it owns itself. Set drops every double quote, single quote and back quote
// from its argument, reads the rest as comma-separated values and each
// item, trimmed, as an address; the first successful Set replaces the list,
// later ones append; a bad item fails with "invalid string being converted
// to IP address: %s" and changes nothing. String is "[10.0.0.1,::1]". Its
// type name is "ipSlice".
class TAVRIK_EXPORT ipSliceValue : public Value {
 public:
  using List = std::vector<flags::IP>;

  // Stores `val` into *p and writes through to *p, which must outlive this.
  ipSliceValue(List val, List* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit ipSliceValue(List val) : owned_(std::move(val)), p_(&owned_) {}
  ipSliceValue(const ipSliceValue&) = delete;
  ipSliceValue& operator=(const ipSliceValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override;
  std::string Type() const override { return "ipSlice"; }

  // The variable the value writes to.
  List* Target() const { return p_; }

 private:
  List owned_;
  List* p_;
  // False until the first successful Set.
  bool changed_ = false;
};

// An IPv4 mask writing through to a variable: the caller's, or one it owns
// itself. Set reads the text with ParseIPv4Mask ("255.255.255.0",
// "ffffff00"); a rejected text fails with "failed to parse IP mask: %q" and
// keeps the old mask. String is the mask in hexadecimal ("ffffff00"),
// "<nil>" for none. Its type name is "ipMask".
class TAVRIK_EXPORT ipMaskValue : public Value {
 public:
  // Stores `val` into *p and writes through to *p, which must outlive this.
  ipMaskValue(IPMask val, IPMask* p) : p_(p) { *p_ = std::move(val); }
  // Owns its variable, initialised to `val`.
  explicit ipMaskValue(IPMask val) : owned_(std::move(val)), p_(&owned_) {}
  ipMaskValue(const ipMaskValue&) = delete;
  ipMaskValue& operator=(const ipMaskValue&) = delete;

  [[nodiscard]] Error Set(std::string_view text) override;
  std::string String() const override { return IPMaskString(*p_); }
  std::string Type() const override { return "ipMask"; }

  // The variable the value writes to.
  IPMask* Target() const { return p_; }

 private:
  IPMask owned_;
  IPMask* p_;
};

}  // namespace tavrik::flags::internal

#endif  // TAVRIK_FLAGS_INTERNAL_IP_H_
