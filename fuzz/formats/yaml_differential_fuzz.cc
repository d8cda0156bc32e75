// Reads arbitrary bytes with both YAML readers, libyaml's and yaml-cpp's,
// and requires the same settings from both, or a refusal from both, except
// where the two parsers are known to differ:
//
// - anchors and aliases: libyaml ends an anchor name at any character but a
//   letter, digit, '-' or '_', yaml-cpp only at white space or a flow
//   indicator ("&a:b" is the anchor "a" before ":b" for one, "a:b" for the
//   other), so merge keys built on aliases differ with them;
// - tags: a tag with nothing after it at the very end of the text is an
//   empty string for libyaml, null for yaml-cpp, and the two end tags at
//   different characters;
// - several documents and directives ("---", "...", "%"): yaml-cpp may read
//   or reject more of the text after the first document than libyaml does;
// - a carriage return not followed by a line feed is a line break for
//   libyaml, part of the text for yaml-cpp (CR LF line ends read the same);
// - tabs, which yaml-cpp takes in places where libyaml refuses them;
// - a text that ends in a line of only spaces without a line feed after a
//   block scalar ('|', '>'): yaml-cpp keeps the spaces in the scalar;
// - a folded block scalar that keeps its line breaks ('>+', '>2+', '>+2'):
//   yaml-cpp drops the empty lines at its end, libyaml keeps them;
// - a plain scalar that starts with "::" inside a flow collection ("[? :: .]"):
//   libyaml ends it at the first ':' (an empty key), yaml-cpp reads the key
//   ":";
// - texts that start with a byte-order mark of UTF-16 or UTF-32, which the
//   two read differently when more marks follow;
// - texts that only libyaml reads because yaml-cpp refuses a '?' inside a
//   plain scalar ("unknown token"), a plain scalar of a flow collection
//   that goes on over several lines ("end of ... flow not found"), or an
//   explicit key ('?') with nothing but a comment after it on its line, or
//   in a flow collection with nothing before the ':', ',' or bracket after
//   it ("[? :]") (an empty key for libyaml; yaml-cpp reports a key that is
//   not a scalar), or
//   a block scalar ('|', '>') that starts on the line after a bare '-' in
//   the column of the '-' (libyaml takes it as the entry's value).
//
// DecodeYaml answers with libyaml's reading where libyaml accepts the text,
// and with yaml-cpp's (its settings or its error) otherwise.
//
// A campaign, not part of the test command:
//   scripts/fuzz-campaign 20 formats_yaml_differential
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/formats/round_trip.h"
#include "fuzz/formats/same_value.h"
#include "tavrik/formats/internal/yaml_reader.h"

namespace {

bool StartsALine(std::string_view text, std::string_view what) {
  if (text.starts_with(what)) return true;
  return text.find("\n" + std::string(what)) != std::string_view::npos;
}

// The lines of `text`, without their line feeds.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// An explicit empty key: a line holding only "?" after its indentation, or
// "?" and a comment; or, in a flow collection, a "?" after '[', '{' or ','
// with only spaces before the ':', ',', ']' or '}' that follows.
bool HasEmptyExplicitKey(std::string_view text) {
  for (std::string_view line : Lines(text)) {
    std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos || line[first] != '?') continue;
    std::size_t next = line.find_first_not_of(" \r", first + 1);
    if (next == std::string_view::npos || line[next] == '#') return true;
  }
  for (std::size_t i = text.find('?'); i != std::string_view::npos;
       i = text.find('?', i + 1)) {
    std::size_t before = text.find_last_not_of(' ', i == 0 ? 0 : i - 1);
    if (i == 0 || before == std::string_view::npos ||
        std::string_view("[{,").find(text[before]) == std::string_view::npos) {
      continue;
    }
    std::size_t next = text.find_first_not_of(' ', i + 1);
    if (next != std::string_view::npos &&
        std::string_view(":,]}").find(text[next]) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

// A line holding only "-" after its indentation, where the next line that
// is not blank starts a block scalar in the same column.
bool HasBlockScalarUnderBareEntry(std::string_view text) {
  std::vector<std::string_view> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::size_t column = lines[i].find_first_not_of(' ');
    if (column == std::string_view::npos || lines[i][column] != '-' ||
        lines[i].find_first_not_of(" \r", column + 1) !=
            std::string_view::npos) {
      continue;
    }
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      std::size_t first = lines[j].find_first_not_of(" \r");
      if (first == std::string_view::npos) continue;
      if (first == column && (lines[j][first] == '|' || lines[j][first] == '>'))
        return true;
      break;
    }
  }
  return false;
}

// A last line of only spaces, with no line feed after it.
bool EndsInSpaces(std::string_view text) {
  std::size_t last = text.find_last_not_of(' ');
  return last != text.size() - 1 && (last == std::string_view::npos ||
                                     text[last] == '\n' || text[last] == '\r');
}

// A '>' whose indicators hold a '+' (keep the final line breaks).
bool HasFoldedKeep(std::string_view text) {
  for (std::size_t i = text.find('>'); i != std::string_view::npos;
       i = text.find('>', i + 1)) {
    std::string_view indicators = text.substr(i + 1, 2);
    if (indicators.starts_with('+') ||
        (indicators.size() == 2 && indicators[1] == '+')) {
      return true;
    }
  }
  return false;
}

// The texts where the parsers are known to differ, by what they hold.
bool KnownToDiverge(std::string_view text) {
  if (HasEmptyExplicitKey(text) || HasBlockScalarUnderBareEntry(text) ||
      HasFoldedKeep(text)) {
    return true;
  }
  if (EndsInSpaces(text) &&
      text.find_first_of("|>") != std::string_view::npos) {
    return true;
  }
  if (text.starts_with("\xFE\xFF") || text.starts_with("\xFF\xFE") ||
      text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    return true;
  }
  if (text.find_first_of("&*!\t") != std::string_view::npos) return true;
  if (text.find("::") != std::string_view::npos &&
      text.find_first_of("[{") != std::string_view::npos) {
    return true;
  }
  if (StartsALine(text, "---") || StartsALine(text, "...") ||
      StartsALine(text, "%")) {
    return true;
  }
  for (std::size_t i = text.find('\r'); i != std::string_view::npos;
       i = text.find('\r', i + 1)) {
    if (i + 1 == text.size() || text[i + 1] != '\n') return true;
  }
  return false;
}

// yaml-cpp's refusals of texts that libyaml reads, which are known.
bool KnownRefusal(const std::string& message) {
  return message.find("unknown token") != std::string::npos ||
         message.find("flow not found") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (KnownToDiverge(text)) return 0;
  tavrik::convert::StringMap fast, detailed;
  bool fast_ok = tavrik::formats::internal::ReadYamlFast(text, fast);
  tavrik::Error err =
      tavrik::formats::internal::ReadYamlDetailed(text, detailed);
  if (fast_ok && err && !KnownRefusal(err.Message())) {
    tavrik::formats::fuzzing::Crash("only libyaml accepts", err.Message());
  }
  if (fast_ok && !err && !tavrik::formats::fuzzing::SameMap(fast, detailed)) {
    tavrik::formats::fuzzing::Crash("the readers' settings differ", "");
  }
  return 0;
}
