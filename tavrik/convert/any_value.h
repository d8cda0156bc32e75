// AnyValue: a dynamically typed value, as settings, template data and decoded
// configuration files carry them.
//
// It holds nothing or one value of one kind. Maps and lists are shared handles
// (copying the value shares the container). Texts are immutable: short ones
// are held in the value itself, longer ones in a buffer that copies share.
// AnyValue is cheap to copy (copying never allocates), is ordered and
// hashable (it is the key type of AnyMap) and compares containers and
// records by identity.
#ifndef TAVRIK_CONVERT_ANY_VALUE_H_
#define TAVRIK_CONVERT_ANY_VALUE_H_

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/convert/shared_containers.h"
#include "tavrik/convert/time.h"

namespace tavrik::convert {

class AnyValue;
class Object;

using ValueList = SharedList<AnyValue>;
using StringList = SharedList<std::string>;
using StringMap = SharedMap<std::string, AnyValue>;
using AnyMap = SharedMap<AnyValue, AnyValue>;
using StringStringMap = SharedMap<std::string, std::string>;
using AnyStringMap = SharedMap<AnyValue, std::string>;
using StringStringListMap = SharedMap<std::string, StringList>;
using StringValueListMap = SharedMap<std::string, ValueList>;
using AnyStringListMap = SharedMap<AnyValue, StringList>;
using AnyValueListMap = SharedMap<AnyValue, ValueList>;

// Durations are signed counts of nanoseconds.
struct TAVRIK_EXPORT Duration {
  std::int64_t nanos = 0;
  friend auto operator<=>(const Duration&, const Duration&) = default;
};

// A reference to another value; a null target is a null reference.
struct TAVRIK_EXPORT Reference {
  std::shared_ptr<AnyValue> target;
  friend bool operator==(const Reference& a, const Reference& b) {
    return a.target == b.target;
  }
};

enum class Kind : std::uint8_t {
  kNothing,
  kBool,
  kInt, kInt8, kInt16, kInt32, kInt64,
  kUint, kUint8, kUint16, kUint32, kUint64,
  kFloat32, kFloat64,
  kString,
  kBytes,
  kHTML, kHTMLAttr, kURL, kJS, kCSS,
  kDuration,
  kTime,
  kList,
  kStringList,
  kStringMap,
  kAnyMap,
  kStringStringMap,
  kAnyStringMap,
  kStringStringListMap,
  kStringValueListMap,
  kAnyStringListMap,
  kAnyValueListMap,
  kReference,
  kObject,
};

class TAVRIK_EXPORT AnyValue {
 public:
  // Nothing.
  AnyValue() = default;

  // Convenient conversions for the common kinds.
  AnyValue(bool v) : kind_(Kind::kBool), data_(v) {}  // NOLINT
  AnyValue(int v) : kind_(Kind::kInt), data_(std::int64_t{v}) {}  // NOLINT
  AnyValue(double v) : kind_(Kind::kFloat64), data_(v) {}  // NOLINT
  AnyValue(const char* v) : kind_(Kind::kString), data_(Text(v)) {}  // NOLINT
  AnyValue(const std::string& v)
      : kind_(Kind::kString), data_(Text(v)) {}  // NOLINT
  AnyValue(std::string_view v)
      : kind_(Kind::kString), data_(Text(v)) {}                     // NOLINT
  AnyValue(Duration v) : kind_(Kind::kDuration), data_(v.nanos) {}  // NOLINT
  AnyValue(Time v) : kind_(Kind::kTime), data_(std::move(v)) {}  // NOLINT
  AnyValue(ValueList v) : kind_(Kind::kList), data_(std::move(v)) {}  // NOLINT
  AnyValue(StringList v) : kind_(Kind::kStringList), data_(std::move(v)) {}  // NOLINT
  AnyValue(StringMap v) : kind_(Kind::kStringMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(AnyMap v) : kind_(Kind::kAnyMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(StringStringMap v) : kind_(Kind::kStringStringMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(AnyStringMap v) : kind_(Kind::kAnyStringMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(StringStringListMap v) : kind_(Kind::kStringStringListMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(StringValueListMap v) : kind_(Kind::kStringValueListMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(AnyStringListMap v) : kind_(Kind::kAnyStringListMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(AnyValueListMap v) : kind_(Kind::kAnyValueListMap), data_(std::move(v)) {}  // NOLINT
  AnyValue(Reference v) : kind_(Kind::kReference), data_(std::move(v)) {}  // NOLINT
  AnyValue(std::shared_ptr<const Object> v) : kind_(Kind::kObject), data_(std::move(v)) {}  // NOLINT

  // Explicit kinds.
  static AnyValue Int(std::int64_t v) { return AnyValue(Kind::kInt, v); }
  static AnyValue Int8(std::int8_t v) { return AnyValue(Kind::kInt8, std::int64_t{v}); }
  static AnyValue Int16(std::int16_t v) { return AnyValue(Kind::kInt16, std::int64_t{v}); }
  static AnyValue Int32(std::int32_t v) { return AnyValue(Kind::kInt32, std::int64_t{v}); }
  static AnyValue Int64(std::int64_t v) { return AnyValue(Kind::kInt64, v); }
  static AnyValue Uint(std::uint64_t v) { return AnyValue(Kind::kUint, v); }
  static AnyValue Uint8(std::uint8_t v) { return AnyValue(Kind::kUint8, std::uint64_t{v}); }
  static AnyValue Uint16(std::uint16_t v) { return AnyValue(Kind::kUint16, std::uint64_t{v}); }
  static AnyValue Uint32(std::uint32_t v) { return AnyValue(Kind::kUint32, std::uint64_t{v}); }
  static AnyValue Uint64(std::uint64_t v) { return AnyValue(Kind::kUint64, v); }
  static AnyValue Float32(float v) { return AnyValue(Kind::kFloat32, double{v}); }
  static AnyValue Float64(double v) { return AnyValue(Kind::kFloat64, v); }
  static AnyValue String(std::string_view v) {
    return AnyValue(Kind::kString, Text(v));
  }
  static AnyValue Bytes(std::string_view v) {
    return AnyValue(Kind::kBytes, Text(v));
  }
  static AnyValue HTML(std::string_view v) {
    return AnyValue(Kind::kHTML, Text(v));
  }
  static AnyValue HTMLAttr(std::string_view v) {
    return AnyValue(Kind::kHTMLAttr, Text(v));
  }
  static AnyValue URL(std::string_view v) {
    return AnyValue(Kind::kURL, Text(v));
  }
  static AnyValue JS(std::string_view v) {
    return AnyValue(Kind::kJS, Text(v));
  }
  static AnyValue CSS(std::string_view v) {
    return AnyValue(Kind::kCSS, Text(v));
  }
  static AnyValue FromDuration(std::int64_t nanos) { return AnyValue(Duration{nanos}); }
  // A record that the value does not own; it must outlive every copy.
  static AnyValue Borrowed(const Object* object) {
    return AnyValue(std::shared_ptr<const Object>(std::shared_ptr<const Object>(), object));
  }
  // An error value (a record whose message is the error's text).
  static AnyValue FromError(Error error);

  Kind kind() const { return kind_; }
  bool is_nothing() const { return kind_ == Kind::kNothing; }
  bool is_signed() const { return kind_ >= Kind::kInt && kind_ <= Kind::kInt64; }
  bool is_unsigned() const { return kind_ >= Kind::kUint && kind_ <= Kind::kUint64; }
  bool is_float() const { return kind_ == Kind::kFloat32 || kind_ == Kind::kFloat64; }
  // string, byte string and the five tagged safe-text kinds.
  bool is_text() const { return kind_ >= Kind::kString && kind_ <= Kind::kCSS; }

  // Accessors; each requires the matching kind.
  bool as_bool() const { return std::get<bool>(data_); }
  std::int64_t as_int() const { return std::get<std::int64_t>(data_); }  // signed kinds
  std::uint64_t as_uint() const { return std::get<std::uint64_t>(data_); }  // unsigned kinds
  double as_float() const { return std::get<double>(data_); }  // float32 is widened
  // Text kinds. The bytes stay valid while this value is neither changed nor
  // destroyed.
  std::string_view as_text() const { return std::get<Text>(data_).view(); }
  Duration as_duration() const { return Duration{std::get<std::int64_t>(data_)}; }
  const Time& as_time() const { return std::get<Time>(data_); }
  const ValueList& as_list() const { return std::get<ValueList>(data_); }
  const StringList& as_string_list() const { return std::get<StringList>(data_); }
  const StringMap& as_string_map() const { return std::get<StringMap>(data_); }
  const AnyMap& as_any_map() const { return std::get<AnyMap>(data_); }
  const StringStringMap& as_string_string_map() const { return std::get<StringStringMap>(data_); }
  const AnyStringMap& as_any_string_map() const { return std::get<AnyStringMap>(data_); }
  const StringStringListMap& as_string_string_list_map() const { return std::get<StringStringListMap>(data_); }
  const StringValueListMap& as_string_value_list_map() const { return std::get<StringValueListMap>(data_); }
  const AnyStringListMap& as_any_string_list_map() const { return std::get<AnyStringListMap>(data_); }
  const AnyValueListMap& as_any_value_list_map() const { return std::get<AnyValueListMap>(data_); }
  const Reference& as_reference() const { return std::get<Reference>(data_); }
  const Object* as_object() const { return std::get<std::shared_ptr<const Object>>(data_).get(); }
  const std::shared_ptr<const Object>& object_handle() const {
    return std::get<std::shared_ptr<const Object>>(data_);
  }

  // Number of elements of a list or map; 0 for every other kind.
  std::size_t ContainerSize() const;
  // True for the list and map kinds.
  bool is_container() const { return kind_ >= Kind::kList && kind_ <= Kind::kAnyValueListMap; }

  // Scalars compare by value, containers and records by identity; values of
  // different kinds order by kind.
  friend TAVRIK_EXPORT bool operator==(const AnyValue& a, const AnyValue& b);
  friend TAVRIK_EXPORT std::strong_ordering operator<=>(const AnyValue& a,
                                                        const AnyValue& b);

  std::size_t Hash() const;

 private:
  // The bytes of a text: up to kInline of them in place, longer texts in one
  // immutable block shared by every copy and freed with the last one. Either
  // way `data_` points at the first byte, so reading a text costs two loads.
  class Text {
   public:
    explicit Text(std::string_view s) : size_(s.size()) {
      if (size_ <= kInline) {
        if (size_ != 0) std::memcpy(local_, s.data(), size_);
        data_ = local_;
      } else {
        data_ = Block::Make(s)->chars();
      }
    }
    Text(const Text& other) noexcept { CopyFrom(other); }
    Text(Text&& other) noexcept { StealFrom(other); }
    Text& operator=(const Text& other) noexcept {
      if (this != &other) {
        Drop();
        CopyFrom(other);
      }
      return *this;
    }
    Text& operator=(Text&& other) noexcept {
      if (this != &other) {
        Drop();
        StealFrom(other);
      }
      return *this;
    }
    ~Text() { Drop(); }

    std::string_view view() const { return std::string_view(data_, size_); }
    friend bool operator==(const Text& a, const Text& b) {
      return a.view() == b.view();
    }

   private:
    static constexpr std::size_t kInline = 16;

    // A reference count followed by the bytes.
    class Block {
     public:
      static Block* Make(std::string_view s);
      // The block whose bytes start at `chars`.
      static Block* Of(const char* chars) {
        return reinterpret_cast<Block*>(const_cast<char*>(chars) -
                                        sizeof(Block));
      }
      void Acquire() { refs_.fetch_add(1, std::memory_order_relaxed); }
      void Release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) Free();
      }
      const char* chars() const {
        return reinterpret_cast<const char*>(this + 1);
      }

     private:
      Block() = default;
      void Free();
      std::atomic<std::size_t> refs_{1};
    };

    // The whole in-place buffer is copied: a copy of fixed size needs no
    // call.
    void CopyFrom(const Text& other) {
      size_ = other.size_;
      if (size_ <= kInline) {
        std::memcpy(local_, other.local_, kInline);
        data_ = local_;
      } else {
        data_ = other.data_;
        Block::Of(data_)->Acquire();
      }
    }
    // CopyFrom that leaves `other` empty instead of sharing its block.
    void StealFrom(Text& other) {
      size_ = other.size_;
      if (size_ <= kInline) {
        std::memcpy(local_, other.local_, kInline);
        data_ = local_;
      } else {
        data_ = other.data_;
      }
      other.size_ = 0;
      other.data_ = other.local_;
    }
    void Drop() {
      if (size_ > kInline) Block::Of(data_)->Release();
    }

    const char* data_;
    std::size_t size_;
    char local_[kInline] = {};
  };

  using Storage =
      std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double,
                   Text, Time, ValueList, StringList, StringMap, AnyMap,
                   StringStringMap, AnyStringMap, StringStringListMap,
                   StringValueListMap, AnyStringListMap, AnyValueListMap,
                   Reference, std::shared_ptr<const Object>>;

  template <typename T>
  AnyValue(Kind kind, T&& v) : kind_(kind), data_(std::forward<T>(v)) {}

  Kind kind_ = Kind::kNothing;
  Storage data_;
};

// Any other record carried by an AnyValue. Records may offer a text form or
// be an error value, and expose named members (public fields and operations
// without arguments) to templates.
class TAVRIK_EXPORT Object {
 public:
  virtual ~Object() = default;
  // The kind name shown by "%T".
  virtual std::string TypeName() const = 0;
  // The record's text form, when it has one.
  virtual std::optional<std::string> Text() const { return std::nullopt; }
  // The message, when the record is an error value.
  virtual std::optional<std::string> ErrorMessage() const { return std::nullopt; }
  // A public field or an operation without arguments; nullopt when the record
  // has no member of that name.
  virtual std::optional<AnyValue> Member(std::string_view name) const {
    (void)name;
    return std::nullopt;
  }
};

}  // namespace tavrik::convert

template <>
struct std::hash<tavrik::convert::AnyValue> {
  std::size_t operator()(const tavrik::convert::AnyValue& v) const { return v.Hash(); }
};

#endif  // TAVRIK_CONVERT_ANY_VALUE_H_
