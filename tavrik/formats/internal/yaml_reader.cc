/*
 * Reads the first document of a YAML text into a string-keyed map through either of two event
 * parsers. FeedFirstDocument pulls libyaml's events and YamlCppEvents receives yaml-cpp's; both
 * hand them to one Builder, which keeps a stack of open containers and puts each finished node
 * into the container above it. Top-level entries go into the target at once, so a failure can
 * leave some behind. The Builder throws BuildError to stop the parse, and each reader turns that
 * into its own result. Anchor numbers must mean the same from both parsers, since the Builder
 * indexes its anchor table by them.
 */
#include "tavrik/formats/internal/yaml_reader.h"

#include <yaml-cpp/eventhandler.h>
#include <yaml-cpp/exceptions.h>
#include <yaml-cpp/parser.h>
#include <yaml.h>

#include <algorithm>
#include <cstddef>
#include <istream>
#include <streambuf>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrik/formats/codec.h"
#include "tavrik/formats/internal/text_forms.h"
#include "tavrik/formats/yaml_codec.h"

namespace tavrik::formats::internal {
namespace {

using convert::AnyMap;
using convert::AnyValue;
using convert::Kind;
using convert::StringMap;
using convert::ValueList;

// Bounds both the stack of open containers and the recursion in Copy; the two messages spell the
// number out, so they change with it.
constexpr int kMaxDepth = 1000;

// A position in the text, both parts counted from 0.
struct Mark {
  int line = 0;
  int column = 0;
};

// Anchors are numbered from 1 in the order the document defines them; 0 is
// no anchor.
using AnchorId = std::size_t;

// What the builder refuses, thrown out of it and caught by the readers.
struct BuildError {
  Mark mark;
  std::string reason;
};

[[noreturn]] void Fail(const Mark& mark, std::string reason) {
  throw BuildError{mark, std::move(reason)};
}

// The tag of a scalar without one: "?" for a plain scalar, which is typed by
// its text, and "!" for any other style, which is a string.
constexpr std::string_view kPlainTag = "?";
constexpr std::string_view kNonPlainTag = "!";

// Builds the settings from a parser's events. The top-level mapping's
// entries go straight into the target map; nested mappings become AnyMaps.
class Builder {
 public:
  Builder(StringMap& into, std::size_t budget) : into_(into), budget_(budget) {}

  void Null(const Mark& mark, AnchorId anchor) {
    Add(mark, AnyValue(), anchor, true, "");
  }

  // An anchor is complete only once its node has ended, so `a: &x [*x]` is refused instead of
  // containing itself. The copied nodes are charged to the budget before Copy runs, which refuses
  // an oversized expansion before memory goes into it.
  void Alias(const Mark& mark, AnchorId anchor) {
    if (anchor == 0 || anchor > anchors_.size() ||
        !anchors_[anchor - 1].complete) {
      Fail(mark, "recursive or unknown alias");
    }
    const Anchor& a = anchors_[anchor - 1];
    Count(mark, a.nodes);
    // The anchor's text is copied first: adding may redefine the anchor.
    std::string raw = a.raw;
    bool is_scalar = a.is_scalar;
    Add(mark, Copy(a.value, 0), 0, is_scalar, raw);
  }

  void Scalar(const Mark& mark, std::string_view tag, AnchorId anchor,
              std::string_view value) {
    Add(mark, Typed(mark, tag, value), anchor, true, value);
  }

  void SequenceStart(const Mark& mark, AnchorId anchor) {
    Open(mark, Frame::kSeq, anchor);
  }
  void SequenceEnd() { Close(); }

  // Only the first mapping at the root becomes kTop; it has no container of its own because its
  // entries go to into_.
  void MapStart(const Mark& mark, AnchorId anchor) {
    Open(mark, frames_.empty() && !done_ ? Frame::kTop : Frame::kMap, anchor);
  }
  void MapEnd() { Close(); }

 private:
  struct Frame {
    enum Type { kTop, kMap, kSeq } type;
    // An AnyMap for kMap, a ValueList for kSeq, nothing for kTop.
    AnyValue container;
    Mark mark;
    AnchorId anchor = 0;
    // The value of nodes_ just after this container was counted, from which Finish works out its
    // size.
    std::size_t nodes_at_start = 0;
    bool has_key = false;
    bool key_is_merge = false;
    AnyValue key;
    std::string key_text;
    // Sources of `<<`, kept until the mapping closes because keys that come after the `<<` still
    // win over them.
    std::vector<AnyValue> merges;
  };
  struct Anchor {
    AnyValue value;
    std::string raw;
    std::size_t nodes = 0;
    bool is_scalar = false;
    bool complete = false;
  };

  void Count(const Mark& mark, std::size_t n) {
    nodes_ += n;
    if (nodes_ > budget_) {
      Fail(mark,
           "the document expands to too many values (aliases nested too "
           "deeply?)");
    }
  }

  // Strings, binary and timestamps keep their text undecoded. An int, bool or float tag only
  // checks what the plain rules made of the text, except that a float tag widens integers, so
  // `!!float 3` gives 3.0. A tag not named here leaves the scalar typed like a plain one.
  static AnyValue Typed(const Mark& mark, std::string_view tag,
                        std::string_view value) {
    if (tag == kNonPlainTag || tag == "tag:yaml.org,2002:str" ||
        tag == "tag:yaml.org,2002:binary" ||
        tag == "tag:yaml.org,2002:timestamp") {
      return AnyValue::String(std::string(value));
    }
    if (tag == kPlainTag) return ResolveYamlScalar(value);
    if (tag == "tag:yaml.org,2002:null") return AnyValue();
    AnyValue v = ResolveYamlScalar(value);
    auto expect = [&](bool ok, const char* name) {
      if (!ok) {
        Fail(mark, "cannot decode !!" + std::string(name) + " `" +
                       std::string(value) + "`");
      }
    };
    if (tag == "tag:yaml.org,2002:int")
      expect(v.is_signed() || v.is_unsigned(), "int");
    if (tag == "tag:yaml.org,2002:bool")
      expect(v.kind() == Kind::kBool, "bool");
    if (tag == "tag:yaml.org,2002:float") {
      if (v.is_signed()) v = AnyValue::Float64(static_cast<double>(v.as_int()));
      if (v.is_unsigned())
        v = AnyValue::Float64(static_cast<double>(v.as_uint()));
      expect(v.is_float(), "float");
    }
    return v;
  }

  // Rebuilds nested maps and lists so that the alias gets containers of its own. The depth check
  // is needed beside the one in Open, because an alias to a value that itself holds an alias adds
  // levels without opening a frame.
  AnyValue Copy(const AnyValue& v, int depth) {
    if (depth > kMaxDepth) Fail(Mark(), "nesting exceeds 1000 levels");
    if (v.kind() == Kind::kAnyMap) {
      AnyMap copy;
      auto& entries = copy.storage();
      for (const auto& [k, e] : v.as_any_map()) {
        entries.emplace_hint(entries.end(), k, Copy(e, depth + 1));
      }
      return copy;
    }
    if (v.kind() == Kind::kList) {
      ValueList copy;
      copy.storage().reserve(v.as_list().size());
      for (const AnyValue& e : v.as_list()) copy.PushBack(Copy(e, depth + 1));
      return copy;
    }
    return v;
  }

  void Open(const Mark& mark, Frame::Type type, AnchorId anchor) {
    // Events after the top-level value has ended are ignored, and Close then finds no frame to
    // pop.
    if (done_) return;
    if (frames_.empty() && type != Frame::kTop) {
      Fail(mark, "the top-level value is a sequence, not a mapping");
    }
    if (static_cast<int>(frames_.size()) >= kMaxDepth) {
      Fail(mark, "nesting exceeds 1000 levels");
    }
    Count(mark, 1);
    Frame& f = frames_.emplace_back();
    f.type = type;
    if (type == Frame::kMap) f.container = AnyMap();
    if (type == Frame::kSeq) f.container = ValueList();
    f.mark = mark;
    f.anchor = anchor;
    f.nodes_at_start = nodes_;
    if (anchor != 0) Reserve(anchor);
  }

  void Close() {
    if (frames_.empty()) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (f.type == Frame::kSeq) {
      Finish(f);
      return;
    }
    // Merged mappings fill in the keys the mapping does not set itself.
    for (const AnyValue& source : f.merges) {
      // A key already present is kept, which ranks the mapping's own keys first and earlier
      // sources before later ones: `{<<: [{a: 1}, {a: 2, b: 3}], b: 4}` gives a = 1 and b = 4. At
      // the top level keys are texts, hence ScalarKeyText.
      for (const auto& [k, v] : source.as_any_map()) {
        if (f.type == Frame::kTop) {
          std::string text = ScalarKeyText(k);
          if (!into_.Contains(text)) into_.Set(std::move(text), v);
        } else if (const AnyMap& map = f.container.as_any_map();
                   !map.Contains(k)) {
          map.Set(k, v);
        }
      }
    }
    if (f.type == Frame::kTop) {
      done_ = true;
      return;
    }
    Finish(f);
  }

  // Completes the anchor before handing the container on. Add gets anchor 0 and counted = true
  // because Open already reserved the slot and counted the node, and is_scalar = false so that a
  // container is refused as a key.
  void Finish(Frame& f) {
    if (f.anchor != 0) {
      Anchor& a = anchors_[f.anchor - 1];
      a.value = f.container;
      // The + 1 is the container itself. For `&x [1, 2]` the difference is 2 and nodes is 3, so
      // each `*x` costs 3, plus 1 for the node Add counts.
      a.nodes = nodes_ - f.nodes_at_start + 1;
      a.complete = true;
    }
    Add(f.mark, std::move(f.container), 0, false, "", /*counted=*/true);
  }

  void Reserve(AnchorId anchor) {
    if (anchors_.size() < anchor) anchors_.resize(anchor);
    anchors_[anchor - 1] = Anchor{};
  }

  // Adds a finished node to the open container. `raw` is a scalar's text as
  // written, which a mapping key needs.
  void Add(const Mark& mark, AnyValue value, AnchorId anchor, bool is_scalar,
           std::string_view raw, bool counted = false) {
    if (done_) return;
    if (!counted) Count(mark, 1);
    if (anchor != 0) {
      Reserve(anchor);
      anchors_[anchor - 1] =
          Anchor{value, std::string(raw), 1, is_scalar, true};
    }
    if (frames_.empty()) {
      // A document that is a single scalar: only nothing is accepted.
      if (!value.is_nothing())
        Fail(mark, "the top-level value is not a mapping");
      done_ = true;
      return;
    }
    Frame& top = frames_.back();
    if (top.type == Frame::kSeq) {
      top.container.as_list().storage().push_back(std::move(value));
      return;
    }
    // The first node of a pair is its key and is held in the frame until the value arrives. An
    // alias to a scalar is allowed here, as Alias passes the anchor's text and is_scalar on.
    if (!top.has_key) {
      if (!is_scalar) Fail(mark, "a mapping key must be a scalar");
      top.has_key = true;
      top.key_is_merge =
          value.is_text() && raw == "<<" && value.as_text() == "<<";
      // Top-level entries are stored under key_text, the key as written: `1.50` stays "1.50",
      // while every spelling of null becomes the empty text.
      if (value.is_nothing()) {
        top.key_text.clear();
      } else {
        top.key_text.assign(raw);
      }
      top.key = std::move(value);
      return;
    }
    // A repeated key replaces the earlier value in both kinds of mapping below.
    top.has_key = false;
    if (top.key_is_merge) {
      AddMerge(mark, top, value);
      return;
    }
    // Files written by programs usually list keys in order: the hint makes
    // each insertion constant time then.
    if (top.type == Frame::kTop) {
      auto& entries = into_.storage();
      entries.insert_or_assign(entries.end(), std::move(top.key_text),
                               std::move(value));
    } else {
      auto& entries = top.container.as_any_map().storage();
      entries.insert_or_assign(entries.end(), std::move(top.key),
                               std::move(value));
    }
  }

  // Checks the value now, while its mark is at hand, and leaves the merging to Close. A list keeps
  // its order, which decides which source wins.
  void AddMerge(const Mark& mark, Frame& frame, const AnyValue& value) {
    if (value.kind() == Kind::kAnyMap) {
      frame.merges.push_back(value);
      return;
    }
    if (value.kind() == Kind::kList) {
      for (const AnyValue& e : value.as_list()) {
        if (e.kind() != Kind::kAnyMap)
          Fail(mark, "a merge key needs a mapping or a list of mappings");
        frame.merges.push_back(e);
      }
      return;
    }
    Fail(mark, "a merge key needs a mapping or a list of mappings");
  }

  StringMap& into_;
  std::size_t budget_;
  std::size_t nodes_ = 0;
  std::vector<Frame> frames_;
  std::vector<Anchor> anchors_;
  bool done_ = false;
};

// Aliases may multiply a document; what they may expand it to grows with
// the text.
std::size_t Budget(std::string_view text) {
  // The floor of 65536 holds for texts up to 8192 bytes; a text of 100000 bytes may expand to
  // 800000 nodes.
  return std::max<std::size_t>(std::size_t{1} << 16, 8 * text.size());
}

// ---- libyaml ----

// Owns one parsed event.
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    if (parsed_) yaml_event_delete(&event_);
  }
  // Frees the previous event first, so pointers taken from get() are good only until the next
  // call. After a failed parse there is nothing to delete.
  bool Parse(yaml_parser_t& parser) {
    if (parsed_) yaml_event_delete(&event_);
    parsed_ = yaml_parser_parse(&parser, &event_) != 0;
    return parsed_;
  }
  const yaml_event_t& get() const { return event_; }

 private:
  yaml_event_t event_{};
  bool parsed_ = false;
};

class Parser {
 public:
  explicit Parser(std::string_view text) {
    ok_ = yaml_parser_initialize(&parser_) != 0;
    if (ok_) {
      // libyaml keeps the pointer and does not copy the text, which must outlive the parser.
      yaml_parser_set_input_string(
          &parser_, reinterpret_cast<const unsigned char*>(text.data()),
          text.size());
    }
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  ~Parser() {
    if (ok_) yaml_parser_delete(&parser_);
  }
  bool ok() const { return ok_; }
  yaml_parser_t& get() { return parser_; }

 private:
  yaml_parser_t parser_{};
  bool ok_ = false;
};

// Numbers anchor names in the order they are defined; a name defined again
// names the new node from then on.
class AnchorNames {
 public:
  // Ids come out as yaml-cpp's do: 0 for no name and a new number for every definition. With `[&a
  // 1, *a, &a 2, *a]` the first alias finds 1 and the second 2.
  AnchorId Define(const yaml_char_t* name) {
    if (name == nullptr) return 0;
    AnchorId id = ++count_;
    ids_[reinterpret_cast<const char*>(name)] = id;
    return id;
  }
  // Gives 0 for an undefined name, which libyaml's event parser lets through and Builder::Alias
  // refuses.
  AnchorId Find(const yaml_char_t* name) const {
    auto it = ids_.find(reinterpret_cast<const char*>(name));
    return it == ids_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<std::string, AnchorId> ids_;
  AnchorId count_ = 0;
};

Mark MarkOf(const yaml_event_t& event) {
  return Mark{static_cast<int>(event.start_mark.line),
              static_cast<int>(event.start_mark.column)};
}

std::string_view TagOf(const yaml_char_t* tag, bool plain) {
  // Gives untagged scalars the same two tags that yaml-cpp reports, so Typed needs one set of
  // rules.
  if (tag == nullptr) return plain ? kPlainTag : kNonPlainTag;
  return reinterpret_cast<const char*>(tag);
}

// Feeds the events of the first document to `builder`; false when libyaml
// refuses the text.
bool FeedFirstDocument(std::string_view text, Builder& builder) {
  Parser parser(text);
  if (!parser.ok()) return false;
  AnchorNames anchors;
  Event event;
  while (true) {
    if (!event.Parse(parser.get())) return false;
    const yaml_event_t& e = event.get();
    switch (e.type) {
      case YAML_NO_EVENT:
      case YAML_STREAM_START_EVENT:
      case YAML_DOCUMENT_START_EVENT:
        break;
      case YAML_DOCUMENT_END_EVENT:
        // Text after the document must at least start another one, as
        // yaml-cpp finds when it looks for the end of the first.
        return event.Parse(parser.get());
      // Reached only when the text holds no document; the target is then left as it was.
      case YAML_STREAM_END_EVENT:
        return true;
      case YAML_ALIAS_EVENT:
        builder.Alias(MarkOf(e), anchors.Find(e.data.alias.anchor));
        break;
      // libyaml has no event for null: an omitted value arrives as an empty plain scalar and is
      // typed by its text. The length is passed because a value may contain NUL bytes.
      case YAML_SCALAR_EVENT: {
        const auto& s = e.data.scalar;
        builder.Scalar(
            MarkOf(e), TagOf(s.tag, s.style == YAML_PLAIN_SCALAR_STYLE),
            anchors.Define(s.anchor),
            std::string_view(reinterpret_cast<const char*>(s.value), s.length));
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
        builder.SequenceStart(MarkOf(e),
                              anchors.Define(e.data.sequence_start.anchor));
        break;
      case YAML_SEQUENCE_END_EVENT:
        builder.SequenceEnd();
        break;
      case YAML_MAPPING_START_EVENT:
        builder.MapStart(MarkOf(e),
                         anchors.Define(e.data.mapping_start.anchor));
        break;
      case YAML_MAPPING_END_EVENT:
        builder.MapEnd();
        break;
    }
  }
}

// ---- yaml-cpp ----

// An input stream over bytes that it does not own.
class ViewBuf : public std::streambuf {
 public:
  explicit ViewBuf(std::string_view text) {
    // setg takes non-const pointers, but the buffer is only read.
    char* p = const_cast<char*>(text.data());
    setg(p, p, p + text.size());
  }
};

Mark MarkOf(const YAML::Mark& mark) { return Mark{mark.line, mark.column}; }

// Passes yaml-cpp's events on to the Builder. Tags on sequences and mappings are dropped, as they
// are on the libyaml side.
class YamlCppEvents final : public YAML::EventHandler {
 public:
  explicit YamlCppEvents(Builder& builder) : builder_(builder) {}

  void OnDocumentStart(const YAML::Mark&) override {}
  void OnDocumentEnd() override {}
  void OnNull(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    builder_.Null(MarkOf(mark), anchor);
  }
  void OnAlias(const YAML::Mark& mark, YAML::anchor_t anchor) override {
    builder_.Alias(MarkOf(mark), anchor);
  }
  void OnScalar(const YAML::Mark& mark, const std::string& tag,
                YAML::anchor_t anchor, const std::string& value) override {
    builder_.Scalar(MarkOf(mark), tag, anchor, value);
  }
  void OnSequenceStart(const YAML::Mark& mark, const std::string&,
                       YAML::anchor_t anchor,
                       YAML::EmitterStyle::value) override {
    builder_.SequenceStart(MarkOf(mark), anchor);
  }
  void OnSequenceEnd() override { builder_.SequenceEnd(); }
  void OnMapStart(const YAML::Mark& mark, const std::string&,
                  YAML::anchor_t anchor, YAML::EmitterStyle::value) override {
    builder_.MapStart(MarkOf(mark), anchor);
  }
  void OnMapEnd() override { builder_.MapEnd(); }

 private:
  Builder& builder_;
};

Error PositionedError(int line, int column, std::string reason) {
  return ParseError("yaml", line < 0 ? 0 : line + 1,
                    column < 0 ? 0 : column + 1, std::move(reason));
}

}  // namespace

std::string ScalarKeyText(const AnyValue& key) {
  if (key.is_text()) return std::string(key.as_text());
  if (key.kind() == Kind::kBool) return key.as_bool() ? "true" : "false";
  if (key.is_signed()) return std::to_string(key.as_int());
  if (key.is_unsigned()) return std::to_string(key.as_uint());
  if (key.is_float()) return FormatFloatShortest(key.as_float());
  return "";
}

bool ReadYamlFast(std::string_view text, StringMap& into) {
  Builder builder(into, Budget(text));
  try {
    return FeedFirstDocument(text, builder);
  } catch (const BuildError&) {
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

Error ReadYamlDetailed(std::string_view text, StringMap& into) {
  ViewBuf buf(text);
  std::istream stream(&buf);
  Builder builder(into, Budget(text));
  YamlCppEvents events(builder);
  try {
    YAML::Parser parser(stream);
    // The return value, false when there is no document, is ignored, so an empty text succeeds and
    // changes nothing.
    parser.HandleNextDocument(events);
  } catch (const BuildError& e) {
    return PositionedError(e.mark.line, e.mark.column, e.reason);
  } catch (const YAML::Exception& e) {
    // YAML::Exception derives from std::exception, so its handler has to come before the general
    // one. msg is the bare reason, while what() would repeat the position.
    return PositionedError(e.mark.line, e.mark.column, e.msg);
  } catch (const std::exception& e) {
    return ParseError("yaml", 0, 0, e.what());
  }
  return {};
}

}  // namespace tavrik::formats::internal
