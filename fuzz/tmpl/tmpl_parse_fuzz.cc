// Parses arbitrary text as a template and, when it parses, executes it twice
// against a small data map. Errors must carry the template's name, and the
// two executions must produce the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "tavrik/convert/any_value.h"
#include "tavrik/tmpl/template.h"

namespace {

using tavrik::Error;
using tavrik::Result;
using tavrik::convert::AnyValue;
using tavrik::convert::StringList;
using tavrik::convert::StringMap;
using tavrik::convert::ValueList;
using tavrik::tmpl::FuncMap;
using tavrik::tmpl::Template;

// Template-visible object with a fixed set of members; a name outside that set gives nullopt,
// which is how a template reaches the missing-member path.
class Record : public tavrik::convert::Object {
 public:
  std::string TypeName() const override { return "*fuzz.Record"; }
  std::optional<std::string> Text() const override { return "record"; }
  std::optional<AnyValue> Member(std::string_view name) const override {
    if (name == "Name") return AnyValue("rec");
    if (name == "Runnable") return AnyValue(true);
    if (name == "Aliases") return AnyValue(StringList{"r"});
    // Self and Commands hand back this same object, so a lookup chain such as .rec.Self.Self.Name
    // still ends at "rec" and a template can follow the cycle to whatever depth it spells out.
    if (name == "Self") return AnyValue::Borrowed(this);
    if (name == "Commands") return AnyValue(ValueList{AnyValue::Borrowed(this)});
    return std::nullopt;
  }
};

// Built on the first call and never freed, so the borrowed Record pointer stays valid for the
// whole process and every execution reads the same map.
const AnyValue& Data() {
  static const Record* record = new Record();
  static const AnyValue* data = new AnyValue(StringMap{
      {"s", "str"},
      {"empty", ""},
      {"t", true},
      {"f", false},
      {"n", 7},
      {"neg", AnyValue::Int64(-3)},
      {"u", AnyValue::Uint64(18446744073709551615ull)},
      {"x", 2.5},
      {"list", ValueList{"a", "b", 1}},
      {"strs", StringList{"x", "y"}},
      {"none", ValueList{}},
      {"map", StringMap{{"a", 1}, {"b", "two"}}},
      {"nested", StringMap{{"inner", StringMap{{"deep", "D"}}}}},
      {"ss", tavrik::convert::StringStringMap{{"k", "v"}}},
      {"ref", tavrik::convert::Reference{std::make_shared<AnyValue>(StringMap{{"x", 1}})}},
      {"nilref", tavrik::convert::Reference{}},
      {"rec", AnyValue::Borrowed(record)},
      {"nilrec", AnyValue::Borrowed(nullptr)},
      {"bytes", AnyValue::Bytes("by")},
      {"dur", AnyValue::FromDuration(1500000000)},
  });
  return *data;
}

// Functions the parsed text may call: one that checks its arguments, one that fails on every call
// so that errors raised during execution are reached, and one that takes however many arguments it
// is given.
const FuncMap& Funcs() {
  static const FuncMap* funcs = new FuncMap{
      {"comment",
       [](std::span<const AnyValue> args) -> Result<AnyValue> {
         // The count is tested first because args[0] does not exist when the call has no
         // arguments.
         if (args.size() != 1 || !args[0].is_text())
           return Error("comment wants one text");
         return AnyValue("// " + std::string(args[0].as_text()));
       }},
      {"fail",
       [](std::span<const AnyValue>) -> Result<AnyValue> {
         return Error("failed");
       }},
      {"count",
       [](std::span<const AnyValue> args) -> Result<AnyValue> {
         return AnyValue(static_cast<int>(args.size()));
       }},
  };
  return *funcs;
}

// Inputs whose run time or output grows without bound by design (nested
// ranges multiply, doubling assignments and huge printf widths grow the
// output exponentially or by the width) are skipped.
bool Bounded(std::string_view text) {
  if (text.size() > 512) return false;
  std::size_t ranges = 0;
  // Counts the word wherever it stands, even in plain text outside an action; a fourth occurrence
  // rejects the input.
  for (std::size_t p = text.find("range"); p != std::string_view::npos;
       p = text.find("range", p + 1)) {
    ++ranges;
  }
  if (ranges > 3) return false;
  std::size_t assigns = 0;
  // Counts single characters, so ":=" adds one and "==" adds two.
  for (char c : text) assigns += c == '=' ? 1 : 0;
  if (assigns > 8) return false;
  std::size_t digits = 0;
  for (char c : text) {
    // Length of the current digit run, reset by any other byte: "1234 5678" passes, while "12345"
    // is rejected at its fifth digit.
    digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
    if (digits > 4) return false;
  }
  return true;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  if (!Bounded(text)) return 0;
  auto [t, err] = Template::Parse("fuzz", text, Funcs());
  if (err) {
    Check(err.Message().starts_with("template: fuzz:"));
    return 0;
  }
  Check(t != nullptr);
  std::string first;
  for (int i = 0; i < 2; ++i) {
    auto [out, exec_err] = t->ExecuteToString(Data());
    // An execution error does not end the loop, so the output returned beside it is also compared
    // between the two runs.
    if (exec_err) Check(exec_err.Message().starts_with("template: fuzz"));
    if (i == 0) {
      first = out;
    } else {
      Check(out == first);
    }
  }
  return 0;
}
