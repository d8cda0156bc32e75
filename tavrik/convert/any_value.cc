/*
 * Implements the parts of a dynamically typed value that need more than a line: the shared text
 * block, error records, and the equality, ordering and hash that let values serve as keys. The
 * kind is compared first and mixed into the hash, and only within one kind does the payload count.
 * Equality, ordering and hash must agree, so a change to one, such as the treatment of NaN, needs
 * a matching change in the others.
 */
#include "tavrik/convert/any_value.h"

#include <functional>
#include <new>

namespace tavrik::convert {
namespace {

class ErrorObject final : public Object {
 public:
  explicit ErrorObject(Error error) : error_(std::move(error)) {}
  std::string TypeName() const override { return "error"; }
  std::optional<std::string> ErrorMessage() const override { return error_.Message(); }

 private:
  Error error_;
};

// Identity of a shared container or record, for ordering and hashing.
struct IdentityOf {
  // Ordering and hashing share this, so both see the same address for a container, reference or
  // record.
  template <typename T>
  const void* operator()(const T& v) const {
    if constexpr (requires { v.identity(); }) {
      return v.identity();
    } else if constexpr (std::is_same_v<T, Reference>) {
      return v.target.get();
    } else if constexpr (std::is_same_v<T, std::shared_ptr<const Object>>) {
      return v.get();
    } else {
      // std::visit must compile for every alternative; the callers deal with scalars, texts and
      // times before asking for an identity.
      return nullptr;
    }
  }
};

}  // namespace

// One allocation holds the count and, directly behind it, the bytes; chars() and Of() rely on that
// layout. The count starts at 1 for the Text that asked, and no terminating zero is stored.
AnyValue::Text::Block* AnyValue::Text::Block::Make(std::string_view s) {
  void* memory = ::operator new(sizeof(Block) + s.size());
  Block* block = new (memory) Block();
  std::memcpy(static_cast<char*>(memory) + sizeof(Block), s.data(), s.size());
  return block;
}

// Release calls this when the count reaches zero. Memory from a raw operator new with placement
// needs the destructor and the raw delete separately.
void AnyValue::Text::Block::Free() {
  this->~Block();
  ::operator delete(static_cast<void*>(this));
}

AnyValue AnyValue::FromError(Error error) {
  return AnyValue(std::shared_ptr<const Object>(std::make_shared<ErrorObject>(std::move(error))));
}

std::size_t AnyValue::ContainerSize() const {
  return std::visit(
      [](const auto& v) -> std::size_t {
        // Having identity() marks lists and maps; a text counts as 0 whatever its length.
        if constexpr (requires { v.identity(); }) {
          return v.size();
        } else {
          return 0;
        }
      },
      data_);
}

bool operator==(const AnyValue& a, const AnyValue& b) {
  if (a.kind_ != b.kind_) return false;
  if (const auto* v = std::get_if<double>(&a.data_)) {
    // As the ordering has it: every NaN equals every other NaN, so that a NaN
    // key is found again in hashed and ordered containers alike.
    double w = std::get<double>(b.data_);
    return *v == w || (*v != *v && w != w);
  }
  return a.data_ == b.data_;
}

std::strong_ordering operator<=>(const AnyValue& a, const AnyValue& b) {
  if (a.kind_ != b.kind_) return a.kind_ <=> b.kind_;
  const auto& x = a.data_;
  const auto& y = b.data_;
  if (const auto* v = std::get_if<bool>(&x)) return *v <=> std::get<bool>(y);
  // Durations are ordered here too, since they are stored as signed nanoseconds.
  if (const auto* v = std::get_if<std::int64_t>(&x)) return *v <=> std::get<std::int64_t>(y);
  if (const auto* v = std::get_if<std::uint64_t>(&x)) return *v <=> std::get<std::uint64_t>(y);
  if (const auto* v = std::get_if<double>(&x)) {
    double w = std::get<double>(y);
    // A total order: NaNs sort after every number and equal each other.
    bool vn = *v != *v, wn = w != w;
    if (vn || wn) return vn == wn ? std::strong_ordering::equal
                                  : (vn ? std::strong_ordering::greater
                                        : std::strong_ordering::less);
    if (*v < w) return std::strong_ordering::less;
    if (*v > w) return std::strong_ordering::greater;
    // 0 and -0 get here, as neither is less than the other.
    return std::strong_ordering::equal;
  }
  if (const auto* v = std::get_if<AnyValue::Text>(&x)) {
    return v->view().compare(std::get<AnyValue::Text>(y).view()) <=> 0;
  }
  if (const auto* v = std::get_if<Time>(&x)) {
    auto c = *v <=> std::get<Time>(y);
    return c < 0 ? std::strong_ordering::less
                 : (c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
  }
  if (std::holds_alternative<std::monostate>(x)) return std::strong_ordering::equal;
  // std::less orders unrelated pointers consistently, which the built-in < does not promise. The
  // order follows addresses, so it can change between runs.
  return std::less<const void*>()(std::visit(IdentityOf{}, x), std::visit(IdentityOf{}, y))
             ? std::strong_ordering::less
             : (std::visit(IdentityOf{}, x) == std::visit(IdentityOf{}, y)
                    ? std::strong_ordering::equal
                    : std::strong_ordering::greater);
}

std::size_t AnyValue::Hash() const {
  std::size_t h = std::visit(
      [](const auto& v) -> std::size_t {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return 0;
        } else if constexpr (std::is_same_v<T, bool> ||
                             std::is_same_v<T, std::int64_t> ||
                             std::is_same_v<T, std::uint64_t>) {
          return std::hash<T>()(v);
        } else if constexpr (std::is_same_v<T, Text>) {
          return std::hash<std::string_view>()(v.view());
        } else if constexpr (std::is_same_v<T, double>) {
          // Values that compare equal hash alike: 0 and -0, and all NaNs.
          if (v == 0) return 0;
          if (v != v) return 1;
          return std::hash<double>()(v);
        } else if constexpr (std::is_same_v<T, Time>) {
          return std::hash<std::int64_t>()(v.unix_seconds()) ^ std::hash<std::int32_t>()(v.nanos());
        } else {
          return std::hash<const void*>()(IdentityOf{}(v));
        }
      },
      data_);
  // Keeps equal payloads of different kinds apart: for 1, kInt (2) and kInt64 (6) give results
  // that differ by 4.
  return h * 31 + static_cast<std::size_t>(kind_);
}

}  // namespace tavrik::convert
