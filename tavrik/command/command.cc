// The command record: tree operations, names, queries, output and dispatch.
#include "tavrik/command/command.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "tavrik/base/path.h"
#include "tavrik/base/process_args.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/standard_streams.h"
#include "tavrik/command/annotations.h"
#include "tavrik/command/args.h"
#include "tavrik/command/internal/template_data.h"
#include "tavrik/command/settings.h"
#include "tavrik/convert/format.h"

namespace tavrik {
namespace {

// substr clamps the length, so a prefix longer than s compares unequal instead of reading past the
// end: "-" does not start with "--".
bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view s, char c) {
  return s.find(c) != std::string_view::npos;
}

// The flag named `name` exists in `fs` and may be given without a value.
bool hasNoOptDefVal(std::string_view name, const flags::FlagSet& fs) {
  // An undeclared flag gives false here, so the callers treat it like a flag that takes the next
  // word as its value.
  const flags::Flag* flag = fs.Lookup(name);
  return flag != nullptr && !flag->NoOptDefVal.empty();
}

// The same for a shorthand, given as the one byte after the dash.
bool shortHasNoOptDefVal(std::string_view name, const flags::FlagSet& fs) {
  if (name.empty()) return false;
  const flags::Flag* flag = fs.ShorthandLookup(name.substr(0, 1));
  return flag != nullptr && !flag->NoOptDefVal.empty();
}

// A word that Traverse passes on as a flag without looking at its value.
bool isFlagArg(std::string_view arg) {
  return (arg.size() >= 3 && arg[1] == '-') ||
         (arg.size() >= 2 && arg[0] == '-' && arg[1] != '-');
}

// `args` without its first element equal to `x`.
std::vector<std::string> argsMinusFirstX(const std::vector<std::string>& args,
                                         std::string_view x) {
  std::vector<std::string> out = args;
  auto it = std::find(out.begin(), out.end(), x);
  if (it != out.end()) out.erase(it);
  return out;
}

// The name part of a Use line (up to the first space), without a copy.
std::string_view UseName(std::string_view use) {
  // Without a space, find gives npos and the whole line is the name. The view points into the
  // caller's string and dies with any change to it.
  return use.substr(0, use.find(' '));
}

// Orders commands by name, byte-wise.
struct commandSorterByName {
  bool operator()(const Command* a, const Command* b) const {
    return UseName(a->Use) < UseName(b->Use);
  }
};

// The length of c.CommandPath(), without building it.
std::size_t CommandPathSize(const Command& c) {
  // Each ancestor adds its name and one separating space: "app remote add" is 3 for "add", 1 + 6
  // for "remote" and 1 + 3 for "app", 14 in all.
  std::size_t size = UseName(c.Use).size();
  for (const Command* p = c.Parent(); p != nullptr; p = p->Parent()) {
    size += 1 + UseName(p->Use).size();
  }
  return size;
}

}  // namespace

// Leaves the words that may name a subcommand, dropping flags and the values they take. Which
// words are values depends on the flags this command knows, so the persistent ones are merged in
// first. With a flag "out" that needs a value, {"--out", "json", "get"} gives {"get"}; had "out" a
// no-value default, "json" would stay in the list as well.
std::vector<std::string> Command::wordsWithoutFlags(
    const std::vector<std::string>& args) {
  std::vector<std::string> commands;
  if (args.empty()) return commands;
  mergePersistentFlags();
  const flags::FlagSet& fs = Flags();
  std::size_t i = 0;
  while (i < args.size()) {
    std::string_view s = args[i++];
    bool takesValue = false;
    if (StartsWith(s, "--") && !Contains(s, '=') &&
        !hasNoOptDefVal(s.substr(2), fs)) {
      takesValue = true;
    } else if (StartsWith(s, "-") && !Contains(s, '=') && s.size() == 2 &&
               !shortHasNoOptDefVal(s.substr(1), fs)) {
      takesValue = true;
    }
    if (takesValue) {
      // i already stands past the flag. With at most one word left, that word is the value and
      // nothing can follow it, so the scan is over.
      if (args.size() - i <= 1) break;
      ++i;
      continue;
    }
    if (!s.empty() && s[0] != '-') commands.emplace_back(s);
  }
  return commands;
}

Command::Command() = default;
Command::~Command() = default;

// ---- Tree. ----

void Command::AddCommands(std::initializer_list<Command*> cmds) {
  // The loop can only raise the maxima, so widths marked stale have to be computed afresh before
  // it starts, or an outdated large value would survive.
  refreshWidths();
  for (Command* x : cmds) {
    // The checks run per element, so when a later one throws, the commands before it in the list
    // are already attached.
    if (x == nullptr)
      throw ProgrammingError("AddCommand called with a null command");
    if (x == this) throw ProgrammingError("Command can't be a child of itself");
    // The parent must be set before the path is measured, because CommandPathSize climbs through
    // Parent().
    x->parent_ = this;
    commandsMaxUseLen_ =
        std::max<std::int64_t>(commandsMaxUseLen_, x->Use.size());
    commandsMaxCommandPathLen_ =
        std::max<std::int64_t>(commandsMaxCommandPathLen_, CommandPathSize(*x));
    commandsMaxNameLen_ =
        std::max<std::int64_t>(commandsMaxNameLen_, UseName(x->Use).size());
    if (globNormFunc_) x->SetGlobalNormalizationFunc(globNormFunc_);
    commands_.push_back(x);
    commandsAreSorted_ = false;
    childIndexBuilt_ = false;
  }
}

// Ownership goes to ownedCommands_, while commands_ holds plain pointers. Moving the unique_ptr
// leaves the object where it is, so the returned reference stays good. RemoveCommands does not
// touch ownedCommands_, so a child added this way outlives its removal from the tree.
Command& Command::AddCommand(std::unique_ptr<Command> child) {
  if (child == nullptr)
    throw ProgrammingError("AddCommand called with a null command");
  Command& added = *child;
  AddCommands({&added});
  ownedCommands_.push_back(std::move(child));
  return added;
}

Command& Command::AddCommand(std::string_view use) {
  auto child = std::make_unique<Command>();
  child->Use = use;
  return AddCommand(std::move(child));
}

// The remaining children keep their relative order, so a sorted list stays sorted and
// commandsAreSorted_ needs no change. The widths are computed from scratch because a maximum can't
// be lowered without looking at all the children left.
void Command::RemoveCommands(std::initializer_list<Command*> cmds) {
  std::vector<Command*> kept;
  kept.reserve(commands_.size());
  for (Command* child : commands_) {
    if (std::find(cmds.begin(), cmds.end(), child) != cmds.end()) {
      child->parent_ = nullptr;
    } else {
      kept.push_back(child);
    }
  }
  commands_ = std::move(kept);
  childIndexBuilt_ = false;
  recomputeWidths();
}

void Command::recomputeWidths() {
  widthsStale_ = false;
  commandsMaxUseLen_ = 0;
  commandsMaxCommandPathLen_ = 0;
  commandsMaxNameLen_ = 0;
  for (Command* child : commands_) {
    commandsMaxUseLen_ =
        std::max<std::int64_t>(commandsMaxUseLen_, child->Use.size());
    commandsMaxCommandPathLen_ = std::max<std::int64_t>(
        commandsMaxCommandPathLen_, CommandPathSize(*child));
    commandsMaxNameLen_ =
        std::max<std::int64_t>(commandsMaxNameLen_, UseName(child->Use).size());
  }
}

void Command::refreshWidths() {
  if (widthsStale_) recomputeWidths();
}

void Command::ResetCommands() {
  parent_ = nullptr;
  commands_.clear();
  childIndexBuilt_ = false;
  helpCommand_ = nullptr;
  // These flags were gathered from the ancestors the command has just been cut off from. The next
  // merge starts a new set.
  parentsPersistentFlags_.reset();
}

// Sorts the stored list itself, at the first call after an addition, so later scans over the
// children see the sorted order too. The child index holds pointers rather than positions and
// survives the sort. The reference is to the live list, so adding or removing commands while
// looping over it is not allowed.
const std::vector<Command*>& Command::Commands() {
  if (Settings().EnableCommandSorting && !commandsAreSorted_) {
    std::sort(commands_.begin(), commands_.end(), commandSorterByName());
    commandsAreSorted_ = true;
  }
  return commands_;
}

Command* Command::Root() {
  Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return c;
}

const Command* Command::Root() const {
  const Command* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  return c;
}

// Goes from the nearest parent up to the root and leaves out the command itself. The next parent
// is read after fn returns, so fn must not destroy the one it is given.
void Command::VisitParents(const std::function<void(Command&)>& fn) {
  for (Command* p = parent_; p != nullptr; p = p->parent_) fn(*p);
}

// ---- Names and paths. ----

std::string Command::Name() const {
  auto space = Use.find(' ');
  return space == std::string::npos ? Use : Use.substr(0, space);
}

bool Command::HasAlias(std::string_view s) const {
  return std::find(Aliases.begin(), Aliases.end(), s) != Aliases.end();
}

std::string Command::NameAndAliases() const {
  std::string out = Name();
  for (const std::string& alias : Aliases) {
    out += ", ";
    out += alias;
  }
  return out;
}

// findNext may store a name in commands that end up not being run, so the name counts only once
// ExecuteC has set the called mark.
std::string Command::CalledAs() const {
  return commandCalledAs_.called ? commandCalledAs_.name : std::string();
}

std::string Command::CommandPath() const {
  if (parent_ == nullptr) return Name();
  return parent_->CommandPath() + " " + Name();
}

// With Use "get [name]" under "app" and at least one available flag, the result is "app get [name]
// [flags]". A Use line that already places "[flags]" itself gets no second one.
std::string Command::UseLine() const {
  std::string line =
      parent_ != nullptr ? parent_->CommandPath() + " " + Use : Use;
  if (DisableFlagsInUseLine) return line;
  if (HasAvailableFlags() && line.find("[flags]") == std::string::npos)
    line += " [flags]";
  return line;
}

// ---- Queries. ----

bool Command::IsAvailableCommand() const {
  if (!Deprecated.empty() || Hidden) return false;
  // The parent's help command is not counted, so a parent whose only child is its help command has
  // no available subcommands.
  if (parent_ != nullptr && parent_->helpCommand_ == this) return false;
  return Runnable() || HasAvailableSubCommands();
}

// A command that can't run and has no children passes, since the loop finds nothing to object to.
// One child that is not itself a help topic disqualifies the whole branch above it.
bool Command::IsAdditionalHelpTopicCommand() const {
  if (Runnable() || !Deprecated.empty() || Hidden) return false;
  for (const Command* child : commands_) {
    if (!child->IsAdditionalHelpTopicCommand()) return false;
  }
  return true;
}

bool Command::HasHelpSubCommands() const {
  return std::any_of(commands_.begin(), commands_.end(), [](const Command* c) {
    return c->IsAdditionalHelpTopicCommand();
  });
}

bool Command::HasAvailableSubCommands() const {
  return std::any_of(commands_.begin(), commands_.end(),
                     [](const Command* c) { return c->IsAvailableCommand(); });
}

// ---- Output. ----

std::ostream* Command::NearestOutput() const {
  // The nearest command with a stream set wins, starting with this one. One setting serves both
  // OutOrStdout and OutOrStderr, which differ just in where they go when none is set.
  for (const Command* c = this; c != nullptr; c = c->parent_) {
    if (c->output_ != nullptr) return c->output_;
  }
  return nullptr;
}

std::ostream& Command::OutOrStdout() const {
  std::ostream* out = NearestOutput();
  return out != nullptr ? *out : StandardOutput();
}

std::ostream& Command::OutOrStderr() const {
  std::ostream* out = NearestOutput();
  return out != nullptr ? *out : StandardError();
}

void Command::writeOut(std::string_view text) const {
  WriteText(OutOrStdout(), text);
}

void Command::writeErr(std::string_view text) const {
  WriteText(OutOrStderr(), text);
}

// Text from the Print family goes to standard error unless an output was set on this command or an
// ancestor.
void Command::PrintText(std::string_view text) { OutOrStderr() << text; }

// A space goes between two neighbours only when neither is a string, and bytes do not count as
// strings here: 1, 2, "a", 3 prints as "1 2a3". PrintlnValues gives "1 2 a 3" and a line end for
// the same values.
void Command::PrintValues(std::span<const convert::AnyValue> values) {
  auto isString = [](const convert::AnyValue& v) {
    return v.is_text() && v.kind() != convert::Kind::kBytes;
  };
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0 && !isString(values[i - 1]) && !isString(values[i])) out += ' ';
    convert::AppendValue(out, values[i]);
  }
  PrintText(out);
}

void Command::PrintlnValues(std::span<const convert::AnyValue> values) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ' ';
    convert::AppendValue(out, values[i]);
  }
  out += '\n';
  PrintText(out);
}

void Command::PrintfValues(std::string_view format,
                           std::span<const convert::AnyValue> values) {
  PrintText(convert::Sprintf(format, values));
}

// ---- Flag sets. ----

std::ostream& Command::FlagErrorBuf() {
  if (flagErrorBuf_ == nullptr)
    flagErrorBuf_ = std::make_unique<std::ostringstream>();
  return *flagErrorBuf_;
}

// The output source captures this, so the set must not be used after the command is gone. All sets
// made here write into the one buffer that ParseFlags watches.
std::unique_ptr<flags::FlagSet> Command::NewCommandFlagSet() {
  auto set = flags::NewFlagSet(Name(), flags::HandleByReturn);
  // The buffer is made when a set first writes: most runs never do.
  set->SetOutputSource([this]() -> std::ostream& { return FlagErrorBuf(); });
  return set;
}

flags::FlagSet& Command::Flags() {
  if (flags_ == nullptr) flags_ = NewCommandFlagSet();
  return *flags_;
}

flags::FlagSet& Command::PersistentFlags() {
  if (persistentFlagSet_ == nullptr) persistentFlagSet_ = NewCommandFlagSet();
  return *persistentFlagSet_;
}

// Works in two modes over the same walk. With record set it stores one stamp per set and returns
// false; otherwise it compares the sets against the stored stamps by position. Both calls must
// therefore pass the sets in the same order. A null set counts as stamp 0.
bool Command::stampsMatch(std::vector<std::uint64_t>& stamps,
                          std::initializer_list<const flags::FlagSet*> sets,
                          bool withAncestors, bool record) {
  if (record) {
    stamps.clear();
    // The sets and typically a few ancestors: one allocation, kept.
    stamps.reserve(sets.size() + 4);
  }
  std::size_t i = 0;
  bool same = true;
  auto visit = [&](const flags::FlagSet* set) {
    const std::uint64_t stamp = set != nullptr ? set->DefinitionStamp() : 0;
    if (record) {
      stamps.push_back(stamp);
    } else {
      // The bounds test makes the first comparison, against an empty record, fail quietly instead
      // of reading past the end.
      same = same && i < stamps.size() && stamps[i] == stamp;
    }
    ++i;
  };
  for (const flags::FlagSet* set : sets) visit(set);
  if (withAncestors) {
    for (Command* p = parent_; p != nullptr; p = p->parent_)
      visit(&p->PersistentFlags());
  }
  // The count matters as well as the values: a command recorded with four sets and one ancestor
  // has 5 stamps, and under a second ancestor the walk reaches 6 and the merge is done again.
  return !record && same && i == stamps.size();
}

// Brings the command's own persistent flags and those of its ancestors into Flags(), the set that
// is searched and parsed. It is called from many places, so it returns early while no set involved
// has a new stamp.
void Command::mergePersistentFlags() {
  // A normalisation function is applied anew at every merge, so a merge
  // under one is never skipped.
  const bool cacheable = !globNormFunc_;
  if (cacheable &&
      stampsMatch(mergeStamps_,
                  {&flags::CommandLine(), &Flags(), &PersistentFlags(),
                   parentsPersistentFlags_.get()},
                  true, false)) {
    return;
  }
  updateParentsPersistentFlags();
  Flags().AddFlagSet(&PersistentFlags());
  Flags().AddFlagSet(parentsPersistentFlags_.get());
  if (cacheable) {
    // The stamps are taken after the merge because adding flags can itself change the stamp of
    // Flags(). Stamps from before would not match at the next call.
    stampsMatch(mergeStamps_,
                {&flags::CommandLine(), &Flags(), &PersistentFlags(),
                 parentsPersistentFlags_.get()},
                true, true);
  }
}

void Command::updateParentsPersistentFlags() {
  if (parentsPersistentFlags_ == nullptr) {
    parentsPersistentFlags_ = NewCommandFlagSet();
    parentsPersistentFlags_->SortFlags = false;
  }
  if (globNormFunc_) parentsPersistentFlags_->SetNormalizeFunc(globNormFunc_);
  // The process-wide flags are hung on the root, from where they reach each command below through
  // the walk over the parents. For the root itself they arrive with its own PersistentFlags(),
  // which is why this runs before the merge adds that set.
  Root()->PersistentFlags().AddFlagSet(&flags::CommandLine());
  VisitParents([this](Command& parent) {
    parentsPersistentFlags_->AddFlagSet(&parent.PersistentFlags());
  });
}

// With flag parsing disabled nothing is read, and execute hands the raw words to the command
// instead.
Error Command::ParseFlags(const std::vector<std::string>& args) {
  if (DisableFlagParsing) return {};
  auto written = [this] {
    return flagErrorBuf_ != nullptr ? flagErrorBuf_->tellp()
                                    : std::ostream::pos_type(0);
  };
  const auto before = written();
  mergePersistentFlags();
  Error err = Flags().Parse(args);
  // A parse can succeed and still have written a message. Comparing the buffer's position with the
  // one taken before the merge tells whether there is something to show.
  if (!err && written() > before) Print(flagErrorBuf_->str());
  return err;
}

// Merging first lets a "help" flag declared here or on an ancestor be found, and such a flag is
// kept in place of the default. execute depends on this call, since it reads "help" right after
// parsing.
void Command::InitDefaultHelpFlag() {
  mergePersistentFlags();
  if (Flags().Lookup("help") != nullptr) return;
  std::string name = Name();
  Flags().BoolP("help", "h", false,
                "help for " + (name.empty() ? "this command" : name));
}

void Command::InitDefaultVersionFlag() {
  if (Version.empty()) return;
  mergePersistentFlags();
  if (Flags().Lookup("version") != nullptr) return;
  std::string name = Name();
  Flags().Bool("version", false,
               "version for " + (name.empty() ? "this command" : name));
}

int Command::ArgsLenAtDash() { return Flags().ArgsLenAtDash(); }

// ---- Dispatch. ----

Error Command::Execute() { return ExecuteC().error; }

Command::ExecuteResult Command::ExecuteC() {
  // Whichever command it is called on, the run starts at the root, with the root's arguments and
  // settings.
  if (parent_ != nullptr) return Root()->ExecuteC();

  // The help command must be in the tree before the lookup below, or "help" would not be found as
  // a word.
  InitDefaultHelpCmd();

  std::vector<std::string> args;
  // An explicitly set empty list is not the same as none set: it runs the command without words,
  // while an unset one falls back to the process arguments after the program name.
  if (args_) {
    args = *args_;
  } else {
    const std::vector<std::string>& process = ProcessArgs();
    if (!process.empty() && path::Base(process[0]) != "tavrik.test") {
      args.assign(process.begin() + 1, process.end());
    }
  }

  // A completion request is answered here and ends the run, before the ordinary lookup and the
  // hooks in execute.
  if (std::optional<ExecuteResult> completed = completeIfRequested(args))
    return *completed;

  FindResult found = TraverseChildren ? Traverse(args) : Find(args);
  checkGroupIDs(found.command);
  if (found.error) {
    // Traverse returns no command when the flags of a level fail to parse; the error is then
    // reported through the root.
    Command* c = found.command != nullptr ? found.command : this;
    if (!c->SilenceErrors) {
      c->Println("Error:", found.error.Message());
      c->Printf("Run '%v --help' for usage.\n", c->CommandPath());
    }
    return {c, found.error};
  }

  Command* cmd = found.command;
  cmd->commandCalledAs_.called = true;
  // findNext has filled in the name for a command reached by a word. It is still empty when the
  // root itself is run for the first time.
  if (cmd->commandCalledAs_.name.empty())
    cmd->commandCalledAs_.name = cmd->Name();

  Error err = cmd->execute(found.args);
  if (err) {
    // ErrHelp is a signal rather than a failure: the help is shown and the caller gets no error.
    // The help function receives the full argument list, not the part left over by the lookup.
    if (err == flags::ErrHelp()) {
      cmd->HelpFunc()(*cmd, args);
      return {cmd, Error()};
    }
    if (!cmd->SilenceErrors && !SilenceErrors) Println("Error:", err.Message());
    if (!cmd->SilenceUsage && !SilenceUsage) Println(cmd->UsageString());
  }
  return {cmd, err};
}

// Descends one level per word found and returns the deepest command with the words left over,
// flags included, for execute to parse. From the root, {"remote", "add", "x"} goes to "remote"
// with {"add", "x"}, then to "add" with {"x"}; "x" names no child, so the result is "add" and
// {"x"}. The words are worked out anew at each level because each command knows its own flags.
Command::FindResult Command::Find(const std::vector<std::string>& args) {
  Command* c = this;
  std::vector<std::string> rest = args;
  while (true) {
    std::vector<std::string> words = c->wordsWithoutFlags(rest);
    if (words.empty()) break;
    Command* next = c->findNext(words[0]);
    if (next == nullptr) break;
    rest = argsMinusFirstX(rest, words[0]);
    c = next;
  }
  Error err;
  // A command with its own Args check is left to ValidateArgs in execute; the others are judged
  // here, during the lookup.
  if (!c->Args) err = legacyArgs(*c, c->wordsWithoutFlags(rest));
  return {c, std::move(rest), err};
}

// Finds the child that answers to a word by name or alias. Use and Aliases can be edited after the
// index was built, so a hit is checked against the child itself and a miss is confirmed by a scan.
// If index and children disagree, the index is dropped and the second round builds it again.
Command* Command::indexedChild(std::string_view word) {
  auto answersTo = [word](const Command* c) {
    return UseName(c->Use) == word || c->HasAlias(word);
  };
  // A few children are scanned sooner than an index over them is built.
  constexpr std::size_t kScanned = 16;
  if (commands_.size() <= kScanned) {
    auto it = std::find_if(commands_.begin(), commands_.end(), answersTo);
    return it != commands_.end() ? *it : nullptr;
  }
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (!childIndexBuilt_) {
      childIndex_.clear();
      childIndex_.reserve(commands_.size());
      auto file = [this](std::string_view key, Command* c) {
        auto [it, inserted] = childIndex_.try_emplace(std::string(key), c);
        // Null marks a word shared by different children. A child whose alias repeats its own name
        // files the same pointer twice and stays unambiguous.
        if (!inserted && it->second != c) it->second = nullptr;
      };
      for (Command* c : commands_) {
        file(UseName(c->Use), c);
        for (const std::string& alias : c->Aliases) file(alias, c);
      }
      childIndexBuilt_ = true;
    }
    auto it = childIndex_.find(word);
    if (it != childIndex_.end() && it->second != nullptr &&
        answersTo(it->second)) {
      return it->second;
    }
    const bool ambiguous = it != childIndex_.end() && it->second == nullptr;
    // A miss, a word several children answer to, or a stale entry: the
    // children in their stored order decide.
    Command* found = nullptr;
    for (Command* c : commands_) {
      if (answersTo(c)) {
        found = c;
        break;
      }
    }
    // The scan's answer is final for a shared word, or when index and scan both find nothing. An
    // alias "ls" added after the index was built is a miss that the scan does find, so it falls
    // through to the rebuild.
    if (ambiguous || (found == nullptr && it == childIndex_.end())) {
      return found;
    }
    // The index disagreed with the children: an edited Use or alias.
    childIndexBuilt_ = false;
  }
  auto it = std::find_if(commands_.begin(), commands_.end(), answersTo);
  return it != commands_.end() ? *it : nullptr;
}

// An exact name or alias wins at once, even after other children have matched as prefixes.
// Otherwise a prefix must fit a single child: with "start" and "status", "star" finds "start"
// while "sta" fits both and gives null. The word typed is stored for CalledAs.
Command* Command::findNext(std::string_view next) {
  std::vector<Command*> matches;
  const bool prefixMatching = Settings().EnablePrefixMatching;
  if (!prefixMatching) {
    Command* cmd = indexedChild(next);
    if (cmd != nullptr) cmd->commandCalledAs_.name = std::string(next);
    return cmd;
  }
  for (Command* cmd : commands_) {
    if (UseName(cmd->Use) == next || cmd->HasAlias(next)) {
      cmd->commandCalledAs_.name = std::string(next);
      return cmd;
    }
    if (prefixMatching && cmd->hasNameOrAliasPrefix(next)) {
      matches.push_back(cmd);
    }
  }
  return matches.size() == 1 ? matches[0] : nullptr;
}

bool Command::hasNameOrAliasPrefix(std::string_view prefix) {
  std::string name = Name();
  if (StartsWith(name, prefix)) {
    // For a prefix the full name is stored, not the letters typed. This happens even if the match
    // later proves ambiguous.
    commandCalledAs_.name = std::move(name);
    return true;
  }
  for (const std::string& alias : Aliases) {
    if (StartsWith(alias, prefix)) {
      commandCalledAs_.name = alias;
      return true;
    }
  }
  return false;
}

// Unlike Find, it parses the flags of each level before going down to the next. For {"--level",
// "3", "get", "x"}, where "level" needs a value, the first two words are collected, "get" is
// found, this command parses {"--level", "3"}, and "get" goes on with {"x"}.
Command::FindResult Command::Traverse(const std::vector<std::string>& args) {
  std::vector<std::string> flagWords;
  bool inFlag = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (StartsWith(arg, "--") && !Contains(arg, '=')) {
      inFlag = !hasNoOptDefVal(arg.substr(2), Flags());
      flagWords.emplace_back(arg);
      continue;
    }
    if (StartsWith(arg, "-") && !Contains(arg, '=') && arg.size() == 2 &&
        !shortHasNoOptDefVal(arg.substr(1), Flags())) {
      inFlag = true;
      flagWords.emplace_back(arg);
      continue;
    }
    if (inFlag) {
      inFlag = false;
      flagWords.emplace_back(arg);
      continue;
    }
    if (isFlagArg(arg)) {
      flagWords.emplace_back(arg);
      continue;
    }
    Command* cmd = findNext(arg);
    // The first plain word that names no child ends the descent. All of args goes back, flags
    // included and not yet parsed, so that execute parses them once.
    if (cmd == nullptr) return {this, args, Error()};
    if (Error err = ParseFlags(flagWords)) return {nullptr, args, err};
    return cmd->Traverse(std::vector<std::string>(
        args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end()));
  }
  return {this, args, Error()};
}

Error Command::ValidateArgs(const std::vector<std::string>& args) {
  if (!Args) return {};
  return Args(*this, args);
}

// Runs one command from parsing to the last hook; the first error ends the run and skips the steps
// after it. Help and version are settled before the initializers, the argument check and the
// hooks, so asking for them works even with wrong arguments or missing required flags.
Error Command::execute(const std::vector<std::string>& args) {
  if (!Deprecated.empty())
    Printf("Command %q is deprecated, %s\n", Name(), Deprecated);

  // Both flags have to exist before parsing, or "--help" and "--version" would be unknown flags
  // and the GetBool calls below would have nothing to read.
  InitDefaultHelpFlag();
  InitDefaultVersionFlag();

  if (Error err = ParseFlags(args)) return FlagErrorFunc()(*this, err);

  auto [helpVal, helpErr] = Flags().GetBool("help");
  if (helpErr) {
    Println("\"help\" flag declared as non-bool. Please correct your code");
    return helpErr;
  }
  if (helpVal) return flags::ErrHelp();

  if (!Version.empty()) {
    auto [versionVal, versionErr] = Flags().GetBool("version");
    if (versionErr) {
      Println(
          "\"version\" flag declared as non-bool. Please correct your code");
      return versionErr;
    }
    if (versionVal) {
      Error err = renderVersion();
      if (err) Println(err.Message());
      return err;
    }
  }

  // A command that only groups others ends in its help text, through ExecuteC. The call to Run
  // further down has no test of its own and relies on this check.
  if (!Runnable()) return flags::ErrHelp();

  for (const auto& init : Settings().initializers) {
    if (init) init();
  }

  const std::vector<std::string> positional =
      DisableFlagParsing ? args : Flags().Args();

  if (Error err = ValidateArgs(positional)) return err;

  // Only the nearest hook on the way up runs: one set here hides those of the parents. It is given
  // this command, not the one that declares it, and at the same level the variant that returns an
  // error goes first.
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->PersistentPreRunE) {
      if (Error err = p->PersistentPreRunE(*this, positional)) return err;
      break;
    }
    if (p->PersistentPreRun) {
      p->PersistentPreRun(*this, positional);
      break;
    }
  }
  if (PreRunE) {
    if (Error err = PreRunE(*this, positional)) return err;
  } else if (PreRun) {
    PreRun(*this, positional);
  }

  // This comes after the pre-run hooks, so a flag that such a hook has set counts as given.
  if (Error err = validateRequiredFlags()) return err;
  if (Error err = validateFlagGroups()) return err;

  if (RunE) {
    if (Error err = RunE(*this, positional)) return err;
  } else {
    Run(*this, positional);
  }

  if (PostRunE) {
    if (Error err = PostRunE(*this, positional)) return err;
  } else if (PostRun) {
    PostRun(*this, positional);
  }

  // The search starts at this command again, so the hook after the run may come from another level
  // than the one before it.
  for (Command* p = this; p != nullptr; p = p->parent_) {
    if (p->PersistentPostRunE) {
      if (Error err = p->PersistentPostRunE(*this, positional)) return err;
      break;
    }
    if (p->PersistentPostRun) {
      p->PersistentPostRun(*this, positional);
      break;
    }
  }
  return {};
}

// Gathers all the missing flags so that one message names them together. A flag counts as required
// when the first value of its annotation is "true", and as missing while Changed is false,
// whatever its default.
Error Command::validateRequiredFlags() {
  std::vector<std::string> missing;
  Flags().VisitAll([&missing](flags::Flag& flag) {
    auto it = flag.Annotations.find(std::string(kBashCompOneRequiredFlag));
    if (it == flag.Annotations.end() || it->second.empty()) return;
    if (it->second[0] == "true" && !flag.Changed) missing.push_back(flag.Name);
  });
  if (missing.empty()) return {};
  std::string names;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // The message supplies the outer quotes, so the separator closes one name and opens the next:
    // missing "a" and "b" read as required flag(s) "a", "b" not set.
    if (i > 0) names += "\", \"";
    names += missing[i];
  }
  return Errorf("required flag(s) \"{}\" not set", names);
}

// The wrapper is made at the first call and kept by the command. The value returned merely borrows
// it, so it must not outlive the command.
convert::AnyValue Command::TemplateData() {
  if (object_ == nullptr)
    object_ = std::make_unique<command::internal::CommandObject>(this);
  return convert::AnyValue::Borrowed(object_.get());
}

}  // namespace tavrik
