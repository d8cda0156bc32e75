// Command: one node of a command tree, and dispatch of a command line to it.
//
// A program fills in the public fields of its commands, links them with
// AddCommand, defines flags through Flags() and PersistentFlags(), and calls
// Execute() on the root. Dispatch finds the target command, merges the
// persistent flags of its ancestors, parses the flags, and runs the
// initializers, the argument validator and the hooks in a fixed order.
//
//   tavrik::Command root, serve;
//   root.Use = "app";
//   serve.Use = "serve [port]";
//   serve.RunE = [](tavrik::Command& cmd, const std::vector<std::string>& args)
//       -> tavrik::Error { ...; return {}; };
//   root.AddCommand(&serve);
//   return root.Execute() ? 1 : 0;
//
// A command added by pointer is owned by the program, which must keep it
// alive as long as the tree is used; one added as a std::unique_ptr or by
// its Use line is owned by its parent. Either way a command is neither
// copied nor moved once it exists.
#ifndef TAVRIK_COMMAND_COMMAND_H_
#define TAVRIK_COMMAND_COMMAND_H_

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"
#include "tavrik/command/args.h"
#include "tavrik/command/completion.h"
#include "tavrik/convert/any_value.h"
#include "tavrik/flags/flag.h"
#include "tavrik/flags/flag_set.h"

namespace tavrik {

class Command;

namespace command::internal {
class CommandObject;
class Completer;

// Turns one operand of Print, Println or Printf into a dynamic value.
template <typename T>
convert::AnyValue PrintOperand(const T& v) {
  using D = std::decay_t<T>;
  if constexpr (std::is_same_v<D, convert::AnyValue>) {
    return v;
  } else if constexpr (std::is_same_v<D, bool>) {
    return convert::AnyValue(v);
  } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
    return convert::AnyValue::Int(static_cast<std::int64_t>(v));
  } else if constexpr (std::is_integral_v<D>) {
    return convert::AnyValue::Uint(static_cast<std::uint64_t>(v));
  } else if constexpr (std::is_floating_point_v<D>) {
    return convert::AnyValue::Float64(static_cast<double>(v));
  } else if constexpr (std::is_same_v<D, Error>) {
    return convert::AnyValue::FromError(v);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return convert::AnyValue(std::string_view(v));
  } else if constexpr (std::is_same_v<D, std::vector<std::string>>) {
    return convert::AnyValue(convert::StringList(v));
  } else {
    return convert::AnyValue(v);
  }
}
}  // namespace command::internal

// A rule across flags, marked on a command: the flags must be given
// together, exclude each other, or at least one of them must be given.
struct TAVRIK_EXPORT FlagGroup {
  enum class Kind { kRequiredTogether, kMutuallyExclusive, kOneRequired };
  Kind kind;
  // The flag names in the order they were given.
  std::vector<std::string> names;
};

// A titled block of commands in usage text: children whose GroupID is ID
// are listed under Title (shown exactly as given, such as "Core Commands:").
struct TAVRIK_EXPORT Group {
  std::string ID;
  std::string Title;
};

class TAVRIK_EXPORT Command {
 public:
  // The plain hook form and the error-returning (E) form.
  using RunFunc =
      std::function<void(Command& cmd, const std::vector<std::string>& args)>;
  using RunEFunc =
      std::function<Error(Command& cmd, const std::vector<std::string>& args)>;
  using UsageFuncType = std::function<Error(Command& cmd)>;
  using HelpFuncType =
      std::function<void(Command& cmd, const std::vector<std::string>& args)>;
  using FlagErrorFuncType = std::function<Error(Command& cmd, Error err)>;
  using NormalizeFunc = flags::FlagSet::NormalizeFunc;

  // Result of Find and Traverse: the command, the arguments left, an error.
  struct [[nodiscard]] FindResult {
    Command* command = nullptr;
    std::vector<std::string> args;
    Error error;
  };
  // Result of ExecuteC: the command found (or the one the error concerns).
  struct [[nodiscard]] ExecuteResult {
    Command* command = nullptr;
    Error error;
  };

  Command();
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // ---- Public fields, filled in by the program. ----

  // One-line usage; the text up to the first space is the command's name.
  std::string Use;
  // Alternative names, matched exactly (and by prefix with prefix matching).
  std::vector<std::string> Aliases;
  // Words for which this command is suggested (compared ignoring case).
  std::vector<std::string> SuggestFor;
  std::string Short;
  std::string Long;
  std::string Example;
  // Positional words offered by shell completion; an entry may carry a
  // description after a tab ("prod\tthe production cluster").
  std::vector<std::string> ValidArgs;
  // Completes positional arguments when ValidArgs is empty.
  CompletionFunc ValidArgsFunction;
  // Validator of the positional arguments (args.h has ready-made ones, such
  // as ExactArgs(1)); absent: the legacy rule.
  PositionalArgs Args;
  std::vector<std::string> ArgAliases;
  std::string BashCompletionFunction;
  // Non-empty: deprecated; printed when the command runs; not listed.
  std::string Deprecated;
  bool Hidden = false;
  std::map<std::string, std::string> Annotations;
  // Non-empty: turns on the version flag and the version output.
  std::string Version;
  RunFunc PersistentPreRun;
  RunEFunc PersistentPreRunE;
  RunFunc PreRun;
  RunEFunc PreRunE;
  RunFunc Run;
  RunEFunc RunE;
  RunFunc PostRun;
  RunEFunc PostRunE;
  RunFunc PersistentPostRun;
  RunEFunc PersistentPostRunE;
  bool SilenceErrors = false;
  bool SilenceUsage = false;
  bool DisableFlagParsing = false;
  bool DisableAutoGenTag = false;
  bool DisableFlagsInUseLine = false;
  bool DisableSuggestions = false;
  // Largest edit distance at which a child is suggested; 0 or less means 2.
  std::int64_t SuggestionsMinimumDistance = 0;
  // On the root: find the target with Traverse, parsing ancestors' flags.
  bool TraverseChildren = false;
  // The group of the parent that lists this command in usage text; empty:
  // none. An ID the parent does not have makes ExecuteC throw.
  std::string GroupID;

  // ---- Tree. ----

  // Adds children in order. Adding a command to itself throws
  // ProgrammingError("Command can't be a child of itself"); the commands
  // before it in the same call stay added.
  template <typename... More>
  requires(std::convertible_to<More, Command*>&&...) void AddCommand(
      Command* cmd, More... more) {
    AddCommands({cmd, static_cast<Command*>(more)...});
  }
  void AddCommands(std::initializer_list<Command*> cmds);
  // Adds a child that this command owns: it lives until this command is
  // destroyed, also when it is removed from the tree meanwhile. Returns the
  // child; null throws ProgrammingError.
  Command& AddCommand(std::unique_ptr<Command> child);
  // Adds a new owned child with this Use line and returns it.
  Command& AddCommand(std::string_view use);
  // Removes children (ignoring commands that are not children), keeping the
  // order of the others.
  template <typename... More>
  requires(std::convertible_to<More, Command*>&&...) void RemoveCommand(
      Command* cmd, More... more) {
    RemoveCommands({cmd, static_cast<Command*>(more)...});
  }
  void RemoveCommands(std::initializer_list<Command*> cmds);
  // Clears parent, children, help command and the ancestors' flag set.
  void ResetCommands();
  // The children, sorted by name when command sorting is on. Not const: the
  // sorting happens in place, on the first call after a change.
  const std::vector<Command*>& Commands();
  Command* Parent() const { return parent_; }
  bool HasParent() const { return parent_ != nullptr; }
  Command* Root();
  const Command* Root() const;
  // Calls fn for the parent, the grandparent, ... up to the root.
  void VisitParents(const std::function<void(Command&)>& fn);
  bool HasSubCommands() const { return !commands_.empty(); }

  // ---- Names and paths. ----

  std::string Name() const;
  bool HasAlias(std::string_view s) const;
  std::string NameAndAliases() const;
  // The word by which the command was called, when it was the one executed.
  std::string CalledAs() const;
  std::string CommandPath() const;
  std::string UseLine() const;

  // ---- Queries. ----

  bool Runnable() const { return Run != nullptr || RunE != nullptr; }
  bool HasExample() const { return !Example.empty(); }
  bool IsAvailableCommand() const;
  bool IsAdditionalHelpTopicCommand() const;
  bool HasHelpSubCommands() const;
  bool HasAvailableSubCommands() const;

  // ---- Dispatch. ----

  // Arguments used by ExecuteC instead of the process arguments.
  void SetArgs(std::vector<std::string> args) { args_ = std::move(args); }
  // ExecuteC without the command.
  [[nodiscard]] Error Execute();
  // Dispatches the argument list from the root and reports errors on the
  // commands' output streams.
  ExecuteResult ExecuteC();
  // Finds the target command by the command words of `args`.
  FindResult Find(const std::vector<std::string>& args);
  // Finds the target command, parsing each ancestor's flags on the way.
  FindResult Traverse(const std::vector<std::string>& args);
  [[nodiscard]] Error ValidateArgs(const std::vector<std::string>& args);
  int ArgsLenAtDash();

  // ---- Flags (flag_views.cc holds the views and annotations). ----

  // The full flag set used for parsing, created on first use.
  flags::FlagSet& Flags();
  // The persistent flags defined on this command, created on first use.
  flags::FlagSet& PersistentFlags();
  [[nodiscard]] Error ParseFlags(const std::vector<std::string>& args);
  void InitDefaultHelpFlag();
  // The former name of InitDefaultHelpFlag, kept for one release.
  [[deprecated("use InitDefaultHelpFlag")]] void InitDefaultFlagForHelp() {
    InitDefaultHelpFlag();
  }
  void InitDefaultVersionFlag();

  // The flag views below, and the queries on them, are not const: each one
  // first merges the persistent flags of the ancestors into the full set.
  //
  // Own and persistent flags that no ancestor defines as persistent.
  flags::FlagSet& LocalFlags();
  // Persistent flags of the ancestors that are not local flags.
  flags::FlagSet& InheritedFlags();
  flags::FlagSet& NonInheritedFlags() { return LocalFlags(); }
  // The local flags that are not persistent flags of this command; a new set
  // on every call.
  std::unique_ptr<flags::FlagSet> LocalNonPersistentFlags();
  bool HasLocalFlags();
  bool HasInheritedFlags();
  bool HasAvailableLocalFlags();
  bool HasAvailableInheritedFlags();
  // Queries of the full and the persistent set alone (none is made).
  bool HasFlags() const;
  bool HasPersistentFlags() const;
  bool HasAvailableFlags() const;
  bool HasAvailablePersistentFlags() const;
  // The flag in the full set, else among the persistent flags of this
  // command and its ancestors; null when absent.
  flags::Flag* Flag(std::string_view name);
  // Replaces the flag sets and the flag-message buffer with new empty ones.
  void ResetFlags();
  // Applies the name normalisation to this command and its descendants.
  void SetGlobalNormalizationFunc(NormalizeFunc n);
  const NormalizeFunc& GlobalNormalizationFunc() const { return globNormFunc_; }
  [[nodiscard]] Error MarkFlagRequired(std::string_view name);
  [[nodiscard]] Error MarkPersistentFlagRequired(std::string_view name);
  [[nodiscard]] Error MarkFlagFilename(
      std::string_view name, std::vector<std::string> extensions = {});
  [[nodiscard]] Error MarkPersistentFlagFilename(
      std::string_view name, std::vector<std::string> extensions = {});
  [[nodiscard]] Error MarkFlagCustom(std::string_view name, std::string_view f);
  // Prints every flag of this command and its descendants.
  void DebugFlags();

  // ---- Rules across flags (flag_groups.cc). ----

  // Marks flags that must be given together, that exclude each other, or of
  // which at least one must be given. The names are flags this command sees
  // (its own or inherited persistent ones); any other throws
  // ProgrammingError naming it. The rule applies when this command or a
  // descendant whose flags include all of the named ones runs, checked right
  // after the required flags.
  template <std::convertible_to<std::string_view>... Names>
  void MarkFlagsRequiredTogether(const Names&... names) {
    markFlagGroup(FlagGroup::Kind::kRequiredTogether,
                  {std::string_view(names)...});
  }
  template <std::convertible_to<std::string_view>... Names>
  void MarkFlagsMutuallyExclusive(const Names&... names) {
    markFlagGroup(FlagGroup::Kind::kMutuallyExclusive,
                  {std::string_view(names)...});
  }
  template <std::convertible_to<std::string_view>... Names>
  void MarkFlagsOneRequired(const Names&... names) {
    markFlagGroup(FlagGroup::Kind::kOneRequired, {std::string_view(names)...});
  }
  // The rules marked on this command, in the order marked.
  const std::vector<FlagGroup>& FlagGroups() const { return flagGroups_; }
  // The rules checked when this command runs: its own and its ancestors',
  // nearest command first, that name only flags of its full flag set.
  std::vector<const FlagGroup*> FlagGroupsInEffect();

  // ---- Output. ----

  // Where this command prints; null: the parent's stream.
  void SetOutput(std::ostream* output) { output_ = output; }
  // The nearest stream set on this command or an ancestor, else std::cout.
  std::ostream& OutOrStdout() const;
  // The same search, else std::cerr.
  std::ostream& OutOrStderr() const;
  // Go-style printing to OutOrStderr: Print separates two adjacent operands
  // by a space when neither is text, Println always separates them and ends
  // the line, Printf takes a Go-style format.
  template <typename... Ts>
  void Print(const Ts&... values) {
    const convert::AnyValue operands[] = {
        command::internal::PrintOperand(values)..., {}};
    PrintValues(std::span<const convert::AnyValue>(operands, sizeof...(Ts)));
  }
  template <typename... Ts>
  void Println(const Ts&... values) {
    const convert::AnyValue operands[] = {
        command::internal::PrintOperand(values)..., {}};
    PrintlnValues(std::span<const convert::AnyValue>(operands, sizeof...(Ts)));
  }
  template <typename... Ts>
  void Printf(std::string_view format, const Ts&... values) {
    const convert::AnyValue operands[] = {
        command::internal::PrintOperand(values)..., {}};
    PrintfValues(format,
                 std::span<const convert::AnyValue>(operands, sizeof...(Ts)));
  }
  void PrintValues(std::span<const convert::AnyValue> values);
  void PrintlnValues(std::span<const convert::AnyValue> values);
  void PrintfValues(std::string_view format,
                    std::span<const convert::AnyValue> values);

  // ---- Help, usage and version (help.cc). ----

  void SetUsageFunc(UsageFuncType f) { usageFunc_ = std::move(f); }
  void SetUsageTemplate(std::string s) { usageTemplate_ = std::move(s); }
  void SetFlagErrorFunc(FlagErrorFuncType f) { flagErrorFunc_ = std::move(f); }
  void SetHelpFunc(HelpFuncType f) { helpFunc_ = std::move(f); }
  // The help subcommand that dispatch installs on the root (not owned).
  void SetHelpCommand(Command* cmd) { helpCommand_ = cmd; }
  void SetHelpTemplate(std::string s) { helpTemplate_ = std::move(s); }
  void SetVersionTemplate(std::string s) { versionTemplate_ = std::move(s); }
  // Own setting, else the parent's, else the framework default.
  UsageFuncType UsageFunc() const;
  HelpFuncType HelpFunc() const;
  FlagErrorFuncType FlagErrorFunc() const;
  const std::string& UsageTemplate() const;
  const std::string& HelpTemplate() const;
  const std::string& VersionTemplate() const;
  // Prints the usage text through UsageFunc.
  [[nodiscard]] Error Usage();
  // Prints the help text through HelpFunc; never fails.
  Error Help();
  // The usage text as Usage would print it. Not const: it runs UsageFunc,
  // which may be the user's own function.
  std::string UsageString();
  int UsagePadding() const;
  int CommandPathPadding() const;
  int NamePadding() const;
  // Makes sure a command with children has a help command, as its last child.
  void InitDefaultHelpCmd();
  // Names of the available children close to `typedName`.
  std::vector<std::string> SuggestionsFor(std::string_view typedName) const;

  // ---- Command groups in usage text (groups.cc). ----

  // Adds groups, listed in usage text in the order added. A command with
  // groups shows one block per group in place of "Available Commands:",
  // then "Additional Commands:" with the children in no group.
  void AddGroup(std::initializer_list<Group> groups);
  const std::vector<Group>& Groups() const { return groups_; }
  bool ContainsGroup(std::string_view id) const;
  // The group of the help command, which is otherwise in none.
  void SetHelpCommandGroupID(std::string id);
  // One block of the command list in usage text.
  struct CommandBlock {
    std::string Title;
    std::vector<Command*> Commands;
  };
  // The blocks of children that the default usage text lists (available
  // ones, and the help command), in Commands() order within a block. Without
  // groups: one block "Available Commands:"; with groups: one per group, in
  // the order added, then "Additional Commands:". Empty blocks are left out.
  std::vector<CommandBlock> GroupedCommands();

  // The record as template data (borrowed: valid while the command lives).
  convert::AnyValue TemplateData();

  // ---- Shell completion (bash_completion.cc, zsh_completion.cc). ----

  // Writes the bash completion script of the tree below this command (the
  // root of the script) in one piece; returns the stream's write error.
  // Sorts the ValidArgs and ArgAliases of every listed command in place.
  [[nodiscard]] Error GenBashCompletion(std::ostream& out);
  // Creates or truncates `filename` and writes the bash script into it;
  // returns the creation or write error (a failed close is not reported).
  [[nodiscard]] Error GenBashCompletionFile(const std::string& filename);
  // Writes the zsh completion script, which completes command names by
  // position, in one piece; returns the stream's write error.
  [[nodiscard]] Error GenZshCompletion(std::ostream& out);
  // Creates or truncates `filename` and writes the zsh script into it.
  [[nodiscard]] Error GenZshCompletionFile(const std::string& filename);

  // ---- Completion computed by the program (completion.cc). ----

  // Completes the values of the flag `flagName` (this command's, or a
  // persistent flag of an ancestor) with `fn`, replacing an earlier
  // function; "no such flag -NAME" when the command cannot see the flag.
  [[nodiscard]] Error RegisterFlagCompletionFunc(std::string_view flagName,
                                                 CompletionFunc fn);
  // The function registered for the flag on this command or an ancestor;
  // null when there is none.
  const CompletionFunc* GetFlagCompletionFunc(std::string_view flagName);
  // Completes the flag's value with directory names.
  [[nodiscard]] Error MarkFlagDirname(std::string_view name);
  [[nodiscard]] Error MarkPersistentFlagDirname(std::string_view name);

  // Scripts that ask the program at every TAB (`PROG __complete ...`) and
  // honour every directive; `includeDesc` shows descriptions where the
  // shell can. Each returns the stream's write error; the file forms create
  // or truncate the file (a failed close is not reported).
  [[nodiscard]] Error GenBashCompletionV2(std::ostream& out, bool includeDesc);
  [[nodiscard]] Error GenBashCompletionFileV2(const std::string& filename,
                                              bool includeDesc);
  [[nodiscard]] Error GenZshCompletionV2(std::ostream& out, bool includeDesc);
  [[nodiscard]] Error GenZshCompletionFileV2(const std::string& filename,
                                             bool includeDesc);
  [[nodiscard]] Error GenFishCompletion(std::ostream& out, bool includeDesc);
  [[nodiscard]] Error GenFishCompletionFile(const std::string& filename,
                                            bool includeDesc);
  [[nodiscard]] Error GenPowerShellCompletion(std::ostream& out,
                                              bool includeDesc);
  [[nodiscard]] Error GenPowerShellCompletionFile(const std::string& filename,
                                                  bool includeDesc);

  // Adds the command "completion" with the children bash, zsh, fish and
  // powershell, which print this program's script; a second call returns
  // the same command. This command owns them.
  Command& AddCompletionCommand();

 private:
  friend class command::internal::CommandObject;
  friend class command::internal::Completer;

  struct CalledAsRecord {
    std::string name;
    bool called = false;
  };

  friend TAVRIK_EXPORT Error legacyArgs(Command& cmd,
                                        const std::vector<std::string>& args);

  // The command words of `args`: words that are neither flags nor values
  // of flags.
  std::vector<std::string> wordsWithoutFlags(
      const std::vector<std::string>& args);
  Command* findNext(std::string_view next);
  // The child named or aliased `word` through the index, or null; see
  // childIndex_.
  Command* indexedChild(std::string_view word);
  // Recomputes the children's widths when a dispatch left them stale.
  void refreshWidths();
  void recomputeWidths();
  bool hasNameOrAliasPrefix(std::string_view prefix);
  [[nodiscard]] Error execute(const std::vector<std::string>& args);
  [[nodiscard]] Error validateRequiredFlags();
  void markFlagGroup(FlagGroup::Kind kind,
                     std::initializer_list<std::string_view> names);
  [[nodiscard]] Error validateFlagGroups();
  bool hasFlagGroupsOnPath() const;
  void mergePersistentFlags();
  void updateParentsPersistentFlags();
  // True when `stamps` holds the definition stamps of `sets` (and of this
  // command's ancestors' persistent sets when `withAncestors`), i.e. when
  // nothing that a merge or view reads changed since it was recorded; with
  // `record` it stores them instead.
  bool stampsMatch(std::vector<std::uint64_t>& stamps,
                   std::initializer_list<const flags::FlagSet*> sets,
                   bool withAncestors, bool record);
  flags::Flag* persistentFlag(std::string_view name);
  std::string findSuggestions(std::string_view arg);
  // The default usage and help texts, rendered directly while the default
  // templates and their functions are in use (help.cc).
  std::string defaultUsageText();
  std::string defaultHelpText();
  // True while the usage template in effect is a default one and the
  // functions it calls are the defaults.
  bool defaultUsageTemplateInUse() const;
  // UsageString, told whether the default template functions are known to
  // be in use (so that it need not check again).
  std::string usageString(bool defaultFuncsInUse);
  // True when neither this command nor an ancestor set its own template in
  // `field`, so that a default template is in effect (without making the
  // default's text to compare with).
  bool noTemplateInChain(const std::string Command::*field) const;
  // Prints the version output through the version template.
  [[nodiscard]] Error renderVersion();
  // Answers a completion request (completion.cc) when the first argument
  // asks for one; nothing otherwise.
  std::optional<ExecuteResult> completeIfRequested(
      const std::vector<std::string>& args);
  static Error DefaultUsageFunc(Command& c);
  static void DefaultHelpFunc(Command& c, const std::vector<std::string>& args);
  std::ostream& FlagErrorBuf();
  std::unique_ptr<flags::FlagSet> NewCommandFlagSet();
  void PrintText(std::string_view text);
  // `text` onto OutOrStdout() (OutOrStderr()) through WriteText: in one
  // write(2) when that is the standard stream.
  void writeOut(std::string_view text) const;
  void writeErr(std::string_view text) const;
  std::ostream* NearestOutput() const;
  // Throws when a GroupID names no group of its parent: on the whole tree
  // below this root once groups are in use, else on `target` and its
  // ancestors.
  void checkGroupIDs(const Command* target) const;
  void checkGroupIDsBelow() const;

  std::vector<Command*> commands_;
  Command* parent_ = nullptr;
  std::int64_t commandsMaxUseLen_ = 0;
  std::int64_t commandsMaxCommandPathLen_ = 0;
  std::int64_t commandsMaxNameLen_ = 0;
  bool commandsAreSorted_ = false;
  // Set when dispatch re-attached the help command without recomputing the
  // widths; they are recomputed when next read or changed.
  bool widthsStale_ = false;
  // Children by name and alias, built on first search and dropped when the
  // children change. Use and Aliases may be edited after adding, so every
  // hit is checked against the child's current name and aliases (a mismatch
  // rebuilds it), and a miss is confirmed by a scan. A word that several
  // children answer to maps to null: those are searched in order.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const {
      return std::hash<std::string_view>{}(s);
    }
  };
  std::unordered_map<std::string, Command*, NameHash, std::equal_to<>>
      childIndex_;
  bool childIndexBuilt_ = false;
  CalledAsRecord commandCalledAs_;
  std::optional<std::vector<std::string>> args_;
  std::unique_ptr<std::ostringstream> flagErrorBuf_;
  std::unique_ptr<flags::FlagSet> flags_;
  std::unique_ptr<flags::FlagSet> persistentFlagSet_;
  std::unique_ptr<flags::FlagSet> lflags_;
  std::unique_ptr<flags::FlagSet> iflags_;
  std::unique_ptr<flags::FlagSet> parentsPersistentFlags_;
  // What the last merge and view computations read and wrote, so that a
  // repeated one that would add nothing is skipped.
  std::vector<std::uint64_t> mergeStamps_, localStamps_, inheritedStamps_;
  NormalizeFunc globNormFunc_;
  std::ostream* output_ = nullptr;
  UsageFuncType usageFunc_;
  std::string usageTemplate_;
  FlagErrorFuncType flagErrorFunc_;
  std::string helpTemplate_;
  HelpFuncType helpFunc_;
  Command* helpCommand_ = nullptr;
  std::string versionTemplate_;
  std::vector<FlagGroup> flagGroups_;
  std::vector<Group> groups_;
  std::string helpCommandGroupID_;

  // The default help command, when this command created it.
  std::unique_ptr<Command> ownedHelpCommand_;
  // Children given to this command to own, in the order added.
  std::vector<std::unique_ptr<Command>> ownedCommands_;
  // Flag-value completion functions registered on this command.
  std::vector<std::pair<std::shared_ptr<flags::Flag>, CompletionFunc>>
      flagCompletionFuncs_;
  // The command AddCompletionCommand added (one of ownedCommands_).
  Command* completionCommand_ = nullptr;
  // The template view of this record, created on first use.
  std::unique_ptr<command::internal::CommandObject> object_;
};

}  // namespace tavrik

#endif  // TAVRIK_COMMAND_COMMAND_H_
