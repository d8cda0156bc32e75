// Completion requests: `PROG __complete WORDS... CURRENT` finds the command
// the words select, parses its flags, runs the initializers, and prints the
// candidates for CURRENT with a directive, instead of running anything.
#include "tavrik/command/completion.h"

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/command/annotations.h"
#include "tavrik/command/command.h"
#include "tavrik/command/settings.h"
#include "tavrik/flags/enum.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik {

// Lists the set bits in table order, joined by commas: NoSpace with NoFileComp gives "NoSpace,
// NoFileComp". If none of the listed bits is set, the result is "Default".
std::string DirectiveNames(ShellCompDirective d) {
  static constexpr std::pair<ShellCompDirective, std::string_view> kNames[] = {
      {ShellCompDirective::Error, "Error"},
      {ShellCompDirective::NoSpace, "NoSpace"},
      {ShellCompDirective::NoFileComp, "NoFileComp"},
      {ShellCompDirective::FilterFileExt, "FilterFileExt"},
      {ShellCompDirective::FilterDirs, "FilterDirs"},
      {ShellCompDirective::KeepOrder, "KeepOrder"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if (!HasDirective(d, bit)) continue;
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out.empty() ? std::string("Default") : out;
}

namespace command::internal {
namespace {

// Discards everything written to it.
class NullBuffer : public std::streambuf {
 protected:
  // not_eof gives a value other than end-of-file for any input, which the stream takes as success;
  // returning end-of-file would put std::cout into a failed state.
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  // Claims that all n characters were written, for the same reason.
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Sends std::cout nowhere while alive: the shell reads the candidates from
// standard output, so whatever initializers and completion functions print
// there must not reach it.
class MutedStdout {
 public:
  // null_ is declared before saved_ and so is fully built before std::cout starts to use it.
  MutedStdout() : saved_(std::cout.rdbuf(&null_)) {}
  // Runs before null_ is destroyed, so std::cout never points at a dead buffer.
  ~MutedStdout() { std::cout.rdbuf(saved_); }
  // A copy would put the old buffer back at the end of its own life and end the muting too early.
  MutedStdout(const MutedStdout&) = delete;
  MutedStdout& operator=(const MutedStdout&) = delete;

 private:
  NullBuffer null_;
  std::streambuf* saved_;
};

// A candidate line: the value, and a tab and the first line of the
// description when there is one.
std::string Described(std::string_view value, std::string_view description) {
  std::string out(value);
  // Without a newline find returns npos, and substr then keeps the whole text. A description that
  // starts with a newline ends up empty and is dropped together with its tab.
  description = description.substr(0, description.find('\n'));
  if (description.empty()) return out;
  out += '\t';
  // The first tab separates value and description, so tabs inside the description become blanks.
  for (char ch : description) out += ch == '\t' ? ' ' : ch;
  return out;
}

// Used only when flag names are offered; the value of a hidden or deprecated flag can still be
// completed once the flag has been typed.
bool LeftOut(const flags::Flag& flag) {
  return flag.Hidden || !flag.Deprecated.empty();
}

// Flags whose every occurrence adds to the value.
bool Repeatable(const flags::Flag& flag) {
  if (flag.Value == nullptr) return false;
  const std::string type = flag.Value->Type();
  // Decided by the type name alone: "count" or a name such as "stringSlice" qualifies, "string"
  // does not.
  return type == "count" || type.ends_with("Slice") || type.ends_with("Array");
}

// Null counts as taking no value, so the result of a lookup can be passed in directly. A flag with
// a NoOptDefVal can stand without a value and therefore never claims the next word.
bool TakesValue(const flags::Flag* flag) {
  return flag != nullptr && flag->NoOptDefVal.empty();
}

// The flag of `word` when the word is a flag that takes the next word as
// its value ("--name", "-n", or a group "-vn" whose last shorthand takes
// one); null otherwise. `kept` receives what of the word is still a flag
// word once the value flag is taken off ("-v" for "-vn", else empty).
const flags::Flag* ValueFlagOfWord(const flags::FlagSet& fs,
                                   std::string_view word, std::string* kept) {
  // None of these can be waiting for a value: a lone dash, a plain word, the "--" terminator, or a
  // flag whose value is already attached.
  if (word.size() < 2 || word[0] != '-' || word == "--" ||
      word.find('=') != std::string_view::npos) {
    return nullptr;
  }
  if (word[1] == '-') {
    const flags::Flag* flag = fs.Lookup(word.substr(2));
    return TakesValue(flag) ? flag : nullptr;
  }
  // Checks every shorthand but the last. For "-vn" it looks at v only, and n is examined after the
  // loop.
  for (std::size_t i = 1; i + 1 < word.size(); ++i) {
    // An earlier shorthand that takes a value would take the rest as it.
    const flags::Flag* before = fs.ShorthandLookup(word.substr(i, 1));
    // If n takes a value, the v in "-nv" is that value and nothing is pending. An unknown
    // shorthand also gives null, which leaves the word for the parser to report.
    if (before == nullptr || TakesValue(before)) return nullptr;
  }
  const flags::Flag* flag = fs.ShorthandLookup(word.substr(word.size() - 1));
  if (!TakesValue(flag)) return nullptr;
  if (kept != nullptr) {
    *kept = word.size() > 2 ? std::string(word.substr(0, word.size() - 1))
                            : std::string();
  }
  return flag;
}

// True when "--" ends the flags among `words` (a "--" that is the value of
// a flag does not).
bool HasDashDash(const flags::FlagSet& fs,
                 const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "--") return true;
    // Skips the word that is the flag's value: in "--name -- x" with a value flag --name, index 1
    // is never tested and the result is false.
    if (ValueFlagOfWord(fs, words[i], nullptr) != nullptr) ++i;
  }
  return false;
}

}  // namespace

// Computes the candidates of one request on a command tree.
class Completer {
 public:
  explicit Completer(Command& root) : root_(root) {}

  // Needs at least one word, because the last one is taken as the word to complete;
  // completeIfRequested adds an empty one when there is none.
  CompletionResult Complete(std::vector<std::string> words) {
    // Taken off before the search, so that a half-typed word is not mistaken for a command or an
    // argument.
    const std::string toComplete = std::move(words.back());
    words.pop_back();

    Command::FindResult found =
        root_.TraverseChildren ? root_.Traverse(words) : root_.Find(words);
    if (found.error || found.command == nullptr) {
      return Failure(found.error ? found.error.Message()
                                 : std::string("no command found"));
    }
    Command& cmd = *found.command;
    std::vector<std::string> rest = std::move(found.args);
    // Added before any lookup or parse, so that the default flags can be both recognised and
    // offered.
    cmd.InitDefaultHelpFlag();
    cmd.InitDefaultVersionFlag();
    flags::FlagSet& fs = cmd.Flags();

    const bool parseFlags = !cmd.DisableFlagParsing;
    // After the terminator a word that begins with a dash is an ordinary argument, so all flag
    // completion below is switched off.
    const bool afterDashDash = parseFlags && HasDashDash(fs, rest);
    const flags::Flag* valueFlag = nullptr;
    std::string_view valuePrefix = toComplete;
    if (parseFlags && !afterDashDash) {
      // For "--name=ab" the sign is at index 6, the flag is looked up as "name" and the prefix
      // shrinks to "ab". If no such flag exists, the prefix stays whole.
      const std::size_t eq = toComplete.find('=');
      if (toComplete.starts_with("-") && eq != std::string::npos) {
        // "--name=PREFIX" or "-n=PREFIX".
        std::string_view name = std::string_view(toComplete).substr(0, eq);
        if (name.starts_with("--")) {
          valueFlag = fs.Lookup(name.substr(2));
        } else if (name.size() == 2) {
          valueFlag = fs.ShorthandLookup(name.substr(1));
        }
        if (valueFlag != nullptr) valuePrefix.remove_prefix(eq + 1);
      } else if (!rest.empty()) {
        std::string kept;
        // For "-vn" the parse below still gets "-v", so v takes effect while n waits; for "--name"
        // the whole word goes. Left in, the flag would have no value and the parse would fail.
        valueFlag = ValueFlagOfWord(fs, rest.back(), &kept);
        if (valueFlag != nullptr) {
          // The flag waits for the word being completed: parse it without.
          if (kept.empty()) {
            rest.pop_back();
          } else {
            rest.back() = std::move(kept);
          }
        }
      }
    }

    std::vector<std::string> positional;
    if (parseFlags) {
      // Besides collecting the positional words, the parse marks flags as Changed, and FlagNames
      // and Excluded depend on that.
      if (Error err = fs.Parse(rest)) {
        return Failure("error while parsing flags: " + err.Message());
      }
      positional = fs.Args();
    } else {
      positional = std::move(rest);
    }

    // Lives until the function returns, so it covers both the initializers and the completion
    // functions. The caller prints the result only afterwards, when std::cout works again.
    MutedStdout muted;
    for (const auto& init : Settings().initializers) {
      if (init) init();
    }
    // Comes before the test for flag names, because a waiting flag takes the next word even if
    // that word begins with a dash.
    if (valueFlag != nullptr) {
      return FlagValues(cmd, *valueFlag, positional, valuePrefix);
    }
    if (parseFlags && !afterDashDash && toComplete.starts_with("-")) {
      return FlagNames(cmd, toComplete);
    }
    return Positional(cmd, positional, toComplete);
  }

 private:
  // The message goes to stderr, since the shell reads stdout; the failure reaches the shell only
  // as the Error directive.
  static CompletionResult Failure(const std::string& message) {
    std::cerr << message << "\n";
    return {{}, ShellCompDirective::Error};
  }

  // The function registered for `flag` on `cmd` or its nearest ancestor.
  static const CompletionFunc* FunctionFor(Command& cmd,
                                           const flags::Flag& flag) {
    for (Command* c = &cmd; c != nullptr; c = c->Parent()) {
      for (const auto& [record, fn] : c->flagCompletionFuncs_) {
        // Compares the record's address and not its name, so a flag of the same name on another
        // command does not match.
        if (record.get() == &flag) return &fn;
      }
    }
    return nullptr;
  }

  // The first source that applies decides: a registered function, the choices of an enum, the file
  // extension annotation, then the directory annotation. A flag with none of these gets the
  // default result.
  static CompletionResult FlagValues(Command& cmd, const flags::Flag& flag,
                                     const std::vector<std::string>& args,
                                     std::string_view prefix) {
    if (const CompletionFunc* fn = FunctionFor(cmd, flag)) {
      // The function receives the prefix and does its own filtering; what it returns is passed on
      // as it is.
      return (*fn)(cmd, args, prefix);
    }
    if (const std::vector<std::string>* choices = flags::EnumChoices(flag)) {
      CompletionResult result{{}, ShellCompDirective::NoFileComp};
      for (const std::string& choice : *choices) {
        if (choice.starts_with(prefix)) result.candidates.push_back(choice);
      }
      return result;
    }
    auto ext = flag.Annotations.find(std::string(kBashCompFilenameExt));
    if (ext != flag.Annotations.end()) {
      // With no extensions listed there is nothing to filter by, so the default result is returned
      // instead.
      if (ext->second.empty()) return {};
      return {ext->second, ShellCompDirective::FilterFileExt};
    }
    auto dirs = flag.Annotations.find(std::string(kBashCompSubdirsInDir));
    if (dirs != flag.Annotations.end()) {
      CompletionResult result{{}, ShellCompDirective::FilterDirs};
      // MarkFlagDirname stores an empty list, which gives the directive without a candidate; a
      // single entry is passed on as the candidate.
      if (dirs->second.size() == 1)
        result.candidates.push_back(dirs->second[0]);
      return result;
    }
    return {};
  }

  // The flags that a mutually exclusive group rules out because another
  // flag of the group was given.
  static std::vector<const flags::Flag*> Excluded(Command& cmd) {
    std::vector<const flags::Flag*> out;
    const flags::FlagSet& fs = cmd.Flags();
    for (const FlagGroup* group : cmd.FlagGroupsInEffect()) {
      if (group->kind != FlagGroup::Kind::kMutuallyExclusive) continue;
      const flags::Flag* given = nullptr;
      for (const std::string& name : group->names) {
        const flags::Flag* flag = fs.Lookup(name);
        if (flag != nullptr && flag->Changed) given = flag;
      }
      if (given == nullptr) continue;
      for (const std::string& name : group->names) {
        const flags::Flag* flag = fs.Lookup(name);
        // With json, yaml and text in a group and --yaml given, json and text end up here. A name
        // that is no flag of this command adds a null, which can't equal the address of a visited
        // flag.
        if (flag != given) out.push_back(flag);
      }
    }
    return out;
  }

  static CompletionResult FlagNames(Command& cmd, std::string_view prefix) {
    CompletionResult result{{}, ShellCompDirective::NoFileComp};
    const std::vector<const flags::Flag*> excluded = Excluded(cmd);
    cmd.Flags().VisitAll([&](flags::Flag& flag) {
      // A flag that was already given is not offered again unless repeating it adds to its value.
      if (LeftOut(flag) || (flag.Changed && !Repeatable(flag))) return;
      if (std::find(excluded.begin(), excluded.end(), &flag) !=
          excluded.end()) {
        return;
      }
      const std::string usage = flags::UnquoteUsage(flag).second;
      const std::string longName = "--" + flag.Name;
      // A prefix of "-" matches long and short forms alike, while "--" leaves only the long ones.
      if (longName.starts_with(prefix)) {
        result.candidates.push_back(Described(longName, usage));
      }
      // A deprecated shorthand drops just the short form; the long name has been offered above.
      if (!flag.Shorthand.empty() && flag.ShorthandDeprecated.empty()) {
        const std::string shortName = "-" + flag.Shorthand;
        if (shortName.starts_with(prefix)) {
          result.candidates.push_back(Described(shortName, usage));
        }
      }
    });
    return result;
  }

  // The available children of `cmd` (and its help command) whose names
  // begin with `prefix`; their aliases only when no name does.
  static void AddSubcommands(Command& cmd, std::string_view prefix,
                             std::vector<std::string>& out) {
    // The help command does not count as available, so it is let in by its address.
    auto offered = [&cmd](const Command* child) {
      return child->IsAvailableCommand() || child == cmd.helpCommand_;
    };
    // Counts from the current size, so the test below concerns only what this call added, even if
    // the list was not empty.
    const std::size_t before = out.size();
    for (Command* child : cmd.Commands()) {
      if (!offered(child)) continue;
      const std::string name = child->Name();
      if (name.starts_with(prefix))
        out.push_back(Described(name, child->Short));
    }
    // For a command "check" with the alias "verify", "c" offers the name and "v" the alias. An
    // empty prefix matches any name, so aliases then stay out unless no child is on offer.
    if (out.size() != before) return;
    for (Command* child : cmd.Commands()) {
      if (!offered(child)) continue;
      for (const std::string& alias : child->Aliases) {
        if (alias.starts_with(prefix)) {
          out.push_back(Described(alias, child->Short));
        }
      }
    }
  }

  CompletionResult Positional(Command& cmd,
                              const std::vector<std::string>& args,
                              std::string_view prefix) {
    CompletionResult result;
    if (&cmd == root_.helpCommand_ && root_.helpCommand_ != nullptr) {
      // The help command's words name a command: complete its path.
      Command* target = &root_;
      for (const std::string& word : args) {
        Command* next = nullptr;
        for (Command* child : target->Commands()) {
          if (child->IsAvailableCommand() && child->Name() == word)
            next = child;
        }
        // A word that names no available child ends the path; there is nothing to offer, and file
        // names would be wrong here too.
        if (next == nullptr) return {{}, ShellCompDirective::NoFileComp};
        target = next;
      }
      AddSubcommands(*target, prefix, result.candidates);
      result.directive = ShellCompDirective::NoFileComp;
      return result;
    }

    // A subcommand can only be the first word, so once an argument is present none is offered.
    if (args.empty()) AddSubcommands(cmd, prefix, result.candidates);
    if (!cmd.ValidArgs.empty()) {
      for (const std::string& entry : cmd.ValidArgs) {
        // An entry may carry a description after a tab. Only the part before it is matched, but
        // the whole entry is passed on.
        std::string_view value = std::string_view(entry).substr(
            0, std::string_view(entry).find('\t'));
        if (value.starts_with(prefix)) result.candidates.push_back(entry);
      }
      result.directive = ShellCompDirective::NoFileComp;
      return result;
    }
    if (cmd.ValidArgsFunction) {
      // The function's candidates join the subcommands found above, while its directive alone
      // decides what the shell does next.
      CompletionResult own = cmd.ValidArgsFunction(cmd, args, prefix);
      result.candidates.insert(result.candidates.end(),
                               std::make_move_iterator(own.candidates.begin()),
                               std::make_move_iterator(own.candidates.end()));
      result.directive = own.directive;
      return result;
    }
    // With no argument source of its own, the command turns file completion off only if a
    // subcommand matched; otherwise the default directive stands.
    if (!result.candidates.empty()) {
      result.directive = ShellCompDirective::NoFileComp;
    }
    return result;
  }

  Command& root_;
};

}  // namespace command::internal

// An empty optional means that the words are no completion request. Otherwise the request is
// answered here and the result carries no error, even if completing failed, because the shell
// learns of that from the directive.
std::optional<Command::ExecuteResult> Command::completeIfRequested(
    const std::vector<std::string>& args) {
  if (args.empty()) return std::nullopt;
  const bool withDescriptions = args[0] == kShellCompRequestCmd;
  if (!withDescriptions && args[0] != kShellCompNoDescRequestCmd) {
    return std::nullopt;
  }
  std::vector<std::string> words(args.begin() + 1, args.end());
  // The shells always send the word being completed; without one it is "".
  if (words.empty()) words.emplace_back();
  const CompletionResult result =
      command::internal::Completer(*this).Complete(std::move(words));

  // Gathers the whole answer first: one line per candidate, then a colon and the directive as a
  // number.
  std::string out;
  for (const std::string& candidate : result.candidates) {
    std::string_view line = candidate;
    // A candidate may hold only one line, or the shell would read the rest as further candidates.
    line = line.substr(0, line.find('\n'));
    // Without descriptions "child" followed by a tab and its text is cut to "child".
    if (!withDescriptions) line = line.substr(0, line.find('\t'));
    out.append(line);
    out += '\n';
  }
  out += ':';
  out += std::to_string(static_cast<unsigned>(result.directive));
  out += '\n';
  OutOrStdout() << out << std::flush;
  // Meant for a person reading along, so it goes to stderr, apart from the lines the shell reads.
  std::cerr << "Completion ended with directive: "
            << DirectiveNames(result.directive) << "\n";
  return ExecuteResult{this, Error()};
}

// ---- Registration. ----

Error Command::RegisterFlagCompletionFunc(std::string_view flagName,
                                          CompletionFunc fn) {
  flags::Flag* flag = Flag(flagName);
  if (flag == nullptr) return Errorf("no such flag -{}", flagName);
  // Shared ownership keeps the record alive as long as it is registered, so its address can't be
  // reused by another flag that would then match by accident.
  std::shared_ptr<flags::Flag> record = flag->shared_from_this();
  for (auto& [known, existing] : flagCompletionFuncs_) {
    // Registering a second time for the same flag replaces the function, so each command holds at
    // most one per flag.
    if (known == record) {
      existing = std::move(fn);
      return {};
    }
  }
  flagCompletionFuncs_.emplace_back(std::move(record), std::move(fn));
  return {};
}

// Resolves the name on this command first and then searches upwards by record, as completion does.
// Null means either an unknown flag or no function; the pointer is borrowed from the command that
// holds the registration.
const CompletionFunc* Command::GetFlagCompletionFunc(
    std::string_view flagName) {
  const flags::Flag* flag = Flag(flagName);
  if (flag == nullptr) return nullptr;
  for (Command* c = this; c != nullptr; c = c->Parent()) {
    for (const auto& [record, fn] : c->flagCompletionFuncs_) {
      if (record.get() == flag) return &fn;
    }
  }
  return nullptr;
}

// The empty list is deliberate: the key alone makes FlagValues ask for directories. A failure of
// SetAnnotation is handed to the caller.
Error Command::MarkFlagDirname(std::string_view name) {
  return Flags().SetAnnotation(name, kBashCompSubdirsInDir, {});
}

Error Command::MarkPersistentFlagDirname(std::string_view name) {
  return PersistentFlags().SetAnnotation(name, kBashCompSubdirsInDir, {});
}

}  // namespace tavrik
