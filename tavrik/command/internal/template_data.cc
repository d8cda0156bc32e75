/*
 * Lets templates read commands and flag sets by member name, without reflection. Each kind of
 * record has a table of names and getter functions, sorted and checked for duplicates at compile
 * time; Member finds the name by binary search and runs its getter on the live object. Getters
 * turn results into AnyValue, and those that return commands or flag sets hand out further views,
 * so a template can walk from one record to the next. Nothing is cached here, and some getters
 * change or run the command they are given.
 */
#include "tavrik/command/internal/template_data.h"

#include <algorithm>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "tavrik/command/command.h"

namespace tavrik::command::internal {
namespace {

using convert::AnyValue;

// A member of a template-visible record: its name and its getter.
template <typename Getter>
struct NamedGetter {
  // A view, not a copy: the tables below fill it from string literals, which live as long as the
  // program.
  std::string_view name;
  Getter get;
};

// The table sorted by name, at compile time, so that a lookup is a binary
// search and nothing is built at run time.
template <typename Getter, std::size_t N>
constexpr std::array<NamedGetter<Getter>, N> SortedByName(
    std::array<NamedGetter<Getter>, N> members) {
  // The array was taken by value, so it can be sorted in place and returned; std::sort is usable
  // in constant expressions since C++20.
  std::sort(members.begin(), members.end(),
            [](const NamedGetter<Getter>& a, const NamedGetter<Getter>& b) {
              return a.name < b.name;
            });
  return members;
}

// Compares neighbours only, so the table must already be sorted: equal names then stand side by
// side. Tables of zero or one entry pass without a comparison.
template <typename Getter, std::size_t N>
constexpr bool NamesAreUnique(
    const std::array<NamedGetter<Getter>, N>& members) {
  for (std::size_t i = 1; i < N; ++i) {
    if (members[i - 1].name == members[i].name) return false;
  }
  return true;
}

// The getter of `name` in a sorted table, or null.
template <typename Getter, std::size_t N>
Getter FindMember(const std::array<NamedGetter<Getter>, N>& members,
                  std::string_view name) {
  // The search stops at the first name not less than the wanted one, which need not be a match. In
  // the flag set table "Nam" stops at "Name", and a name after the last entry gives end(), so both
  // the position and the name are tested before the getter is used.
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const NamedGetter<Getter>& m,
                                std::string_view n) { return m.name < n; });
  return it != members.end() && it->name == name ? it->get : nullptr;
}

// Holds a flag set, owned or not, and shows its operations to templates.
class FlagSetObject final : public convert::Object {
 public:
  // Borrows the set: owned_ stays null and the caller must keep the set alive for as long as this
  // object is used.
  explicit FlagSetObject(flags::FlagSet* set) : set_(set) {}
  explicit FlagSetObject(std::unique_ptr<flags::FlagSet> set)
      : set_(set.get()), owned_(std::move(set)) {}

  std::string TypeName() const override { return "*quillet.FlagSet"; }

  std::optional<AnyValue> Member(std::string_view name) const override {
    using Getter = AnyValue (*)(flags::FlagSet&);
    // The lambdas capture nothing, so they convert to plain function pointers and the whole table
    // can be a constant. The order written here doesn't matter, since SortedByName puts the
    // entries in byte order, where "NFlag" comes before "Name".
    static constexpr auto kMembers = SortedByName(std::to_array<
                                                  NamedGetter<Getter>>({
        {"FlagUsages",
         [](flags::FlagSet& s) { return AnyValue(s.FlagUsages()); }},
        {"HasFlags", [](flags::FlagSet& s) { return AnyValue(s.HasFlags()); }},
        {"HasAvailableFlags",
         [](flags::FlagSet& s) { return AnyValue(s.HasAvailableFlags()); }},
        {"Name", [](flags::FlagSet& s) { return AnyValue(s.Name()); }},
        {"Parsed", [](flags::FlagSet& s) { return AnyValue(s.Parsed()); }},
        {"NFlag", [](flags::FlagSet& s) { return AnyValue::Int(s.NFlag()); }},
        {"NArg", [](flags::FlagSet& s) { return AnyValue::Int(s.NArg()); }},
        {"Args", [](flags::FlagSet&
                        s) { return AnyValue(convert::StringList(s.Args())); }},
        {"ArgsLenAtDash",
         [](flags::FlagSet& s) { return AnyValue::Int(s.ArgsLenAtDash()); }},
        {"SortFlags", [](flags::FlagSet& s) { return AnyValue(s.SortFlags); }},
    }));
    static_assert(NamesAreUnique(kMembers));
    Getter get = FindMember(kMembers, name);
    // An unknown name gives nullopt, which stays distinct from a known member whose value is
    // empty.
    if (get == nullptr) return std::nullopt;
    return get(*set_);
  }

 private:
  // Must be declared before owned_. Members are initialised in declaration order, and the owning
  // constructor reads set.get() here before it moves the pointer away; the other way round this
  // would be null.
  flags::FlagSet* set_;
  // Used only for its lifetime: getters go through set_ in both cases, and this frees the set
  // together with the object when there is one to free.
  std::unique_ptr<flags::FlagSet> owned_;
};

AnyValue Text(const std::string& s) { return AnyValue(s); }
AnyValue Texts(const std::vector<std::string>& v) {
  return AnyValue(convert::StringList(v));
}
// Callbacks are not handed to templates, only whether one is set. A command with Run assigned and
// RunE left empty shows true for "Run" and false for "RunE".
template <typename F>
AnyValue Present(const F& f) {
  return AnyValue(f != nullptr);
}
// Success becomes an empty value, not an error value holding nothing.
AnyValue ErrorOrNothing(const Error& err) {
  return err ? AnyValue::FromError(err) : AnyValue();
}
// Guards the call through the pointer: a command without a parent has a null Parent(), which
// templates see as an empty value.
AnyValue CommandOrNothing(Command* cmd) {
  return cmd ? cmd->TemplateData() : AnyValue();
}

using Getter = AnyValue (*)(Command&);

// The groups are for the reader only; a new entry may go anywhere because the table is sorted at
// compile time. Getters take a non-const Command because several of them act on it: reading
// "Execute" runs the command, and reading "ResetFlags" resets its flags. "UsageFunc", "HelpFunc"
// and "FlagErrorFunc" answer true without consulting the command.
constexpr auto kCommandMembers = SortedByName(std::to_array<NamedGetter<Getter>>({
      // Fields.
      {"Use", [](Command& c) { return Text(c.Use); }},
      {"Aliases", [](Command& c) { return Texts(c.Aliases); }},
      {"SuggestFor", [](Command& c) { return Texts(c.SuggestFor); }},
      {"Short", [](Command& c) { return Text(c.Short); }},
      {"Long", [](Command& c) { return Text(c.Long); }},
      {"Example", [](Command& c) { return Text(c.Example); }},
      {"ValidArgs", [](Command& c) { return Texts(c.ValidArgs); }},
      {"Args", [](Command& c) { return Present(c.Args); }},
      {"ArgAliases", [](Command& c) { return Texts(c.ArgAliases); }},
      {"BashCompletionFunction", [](Command& c) { return Text(c.BashCompletionFunction); }},
      {"Deprecated", [](Command& c) { return Text(c.Deprecated); }},
      {"Hidden", [](Command& c) { return AnyValue(c.Hidden); }},
      {"Annotations",
       [](Command& c) {
         // Rebuilt entry by entry at each read, because templates take the map type of the convert
         // library and not the container the command uses.
         convert::StringStringMap m;
         for (const auto& [k, v] : c.Annotations) m.Set(k, v);
         return AnyValue(m);
       }},
      {"Version", [](Command& c) { return Text(c.Version); }},
      {"PersistentPreRun", [](Command& c) { return Present(c.PersistentPreRun); }},
      {"PersistentPreRunE", [](Command& c) { return Present(c.PersistentPreRunE); }},
      {"PreRun", [](Command& c) { return Present(c.PreRun); }},
      {"PreRunE", [](Command& c) { return Present(c.PreRunE); }},
      {"Run", [](Command& c) { return Present(c.Run); }},
      {"RunE", [](Command& c) { return Present(c.RunE); }},
      {"PostRun", [](Command& c) { return Present(c.PostRun); }},
      {"PostRunE", [](Command& c) { return Present(c.PostRunE); }},
      {"PersistentPostRun", [](Command& c) { return Present(c.PersistentPostRun); }},
      {"PersistentPostRunE", [](Command& c) { return Present(c.PersistentPostRunE); }},
      {"SilenceErrors", [](Command& c) { return AnyValue(c.SilenceErrors); }},
      {"SilenceUsage", [](Command& c) { return AnyValue(c.SilenceUsage); }},
      {"DisableFlagParsing", [](Command& c) { return AnyValue(c.DisableFlagParsing); }},
      {"DisableAutoGenTag", [](Command& c) { return AnyValue(c.DisableAutoGenTag); }},
      {"DisableFlagsInUseLine", [](Command& c) { return AnyValue(c.DisableFlagsInUseLine); }},
      {"DisableSuggestions", [](Command& c) { return AnyValue(c.DisableSuggestions); }},
      {"SuggestionsMinimumDistance",
       [](Command& c) { return AnyValue::Int64(c.SuggestionsMinimumDistance); }},
      {"TraverseChildren", [](Command& c) { return AnyValue(c.TraverseChildren); }},
      {"GroupID", [](Command& c) { return Text(c.GroupID); }},
      // Tree, names and queries.
      {"Commands",
       [](Command& c) {
         convert::ValueList list;
         // The list holds the views of the direct children, in the order Commands() gives them;
         // deeper levels are reached by reading "Commands" on a child.
         for (Command* child : c.Commands()) list.PushBack(child->TemplateData());
         return AnyValue(list);
       }},
      {"Parent", [](Command& c) { return CommandOrNothing(c.Parent()); }},
      {"HasParent", [](Command& c) { return AnyValue(c.HasParent()); }},
      {"Root", [](Command& c) { return c.Root()->TemplateData(); }},
      {"HasSubCommands", [](Command& c) { return AnyValue(c.HasSubCommands()); }},
      {"ResetCommands",
       [](Command& c) {
         c.ResetCommands();
         // Operations without a result return an empty value inside the optional, so the name
         // still counts as found.
         return AnyValue();
       }},
      {"Name", [](Command& c) { return AnyValue(c.Name()); }},
      {"NameAndAliases", [](Command& c) { return AnyValue(c.NameAndAliases()); }},
      {"CalledAs", [](Command& c) { return AnyValue(c.CalledAs()); }},
      {"CommandPath", [](Command& c) { return AnyValue(c.CommandPath()); }},
      {"UseLine", [](Command& c) { return AnyValue(c.UseLine()); }},
      {"Runnable", [](Command& c) { return AnyValue(c.Runnable()); }},
      {"HasExample", [](Command& c) { return AnyValue(c.HasExample()); }},
      {"IsAvailableCommand", [](Command& c) { return AnyValue(c.IsAvailableCommand()); }},
      {"IsAdditionalHelpTopicCommand",
       [](Command& c) { return AnyValue(c.IsAdditionalHelpTopicCommand()); }},
      {"HasHelpSubCommands", [](Command& c) { return AnyValue(c.HasHelpSubCommands()); }},
      {"HasAvailableSubCommands",
       [](Command& c) { return AnyValue(c.HasAvailableSubCommands()); }},
      {"Groups",
       [](Command& c) {
         convert::ValueList list;
         for (const Group& g : c.Groups()) {
           // A group has no view class of its own, so it is shown as a map whose keys play the
           // part of member names.
           list.PushBack(AnyValue(convert::StringMap{{"ID", g.ID}, {"Title", g.Title}}));
         }
         return AnyValue(list);
       }},
      {"GroupedCommands",
       [](Command& c) {
         // Builds a list of maps, each with a title and its own list of command views. A block
         // titled "Tools" with two commands becomes one map: "Title" holds "Tools" and "Commands"
         // holds two views.
         convert::ValueList blocks;
         for (const Command::CommandBlock& b : c.GroupedCommands()) {
           convert::ValueList commands;
           for (Command* child : b.Commands) commands.PushBack(child->TemplateData());
           blocks.PushBack(AnyValue(convert::StringMap{{"Title", b.Title}, {"Commands", commands}}));
         }
         return AnyValue(blocks);
       }},
      // Dispatch.
      {"Execute", [](Command& c) { return ErrorOrNothing(c.Execute()); }},
      {"ExecuteC", [](Command& c) { return CommandOrNothing(c.ExecuteC().command); }},
      {"ArgsLenAtDash", [](Command& c) { return AnyValue::Int(c.ArgsLenAtDash()); }},
      {"InitDefaultHelpFlag",
       [](Command& c) {
         // Reading this member is what triggers the setup; the template gets nothing to print from
         // it.
         c.InitDefaultHelpFlag();
         return AnyValue();
       }},
      {"InitDefaultVersionFlag",
       [](Command& c) {
         c.InitDefaultVersionFlag();
         return AnyValue();
       }},
      // Flags.
      {"Flags", [](Command& c) { return FlagSetData(c.Flags()); }},
      {"PersistentFlags", [](Command& c) { return FlagSetData(c.PersistentFlags()); }},
      {"LocalFlags", [](Command& c) { return FlagSetData(c.LocalFlags()); }},
      {"InheritedFlags", [](Command& c) { return FlagSetData(c.InheritedFlags()); }},
      {"NonInheritedFlags", [](Command& c) { return FlagSetData(c.NonInheritedFlags()); }},
      {"LocalNonPersistentFlags",
       [](Command& c) { return FlagSetData(c.LocalNonPersistentFlags()); }},
      {"HasFlags", [](Command& c) { return AnyValue(c.HasFlags()); }},
      {"HasPersistentFlags", [](Command& c) { return AnyValue(c.HasPersistentFlags()); }},
      {"HasLocalFlags", [](Command& c) { return AnyValue(c.HasLocalFlags()); }},
      {"HasInheritedFlags", [](Command& c) { return AnyValue(c.HasInheritedFlags()); }},
      {"HasAvailableFlags", [](Command& c) { return AnyValue(c.HasAvailableFlags()); }},
      {"HasAvailablePersistentFlags",
       [](Command& c) { return AnyValue(c.HasAvailablePersistentFlags()); }},
      {"HasAvailableLocalFlags", [](Command& c) { return AnyValue(c.HasAvailableLocalFlags()); }},
      {"HasAvailableInheritedFlags",
       [](Command& c) { return AnyValue(c.HasAvailableInheritedFlags()); }},
      {"ResetFlags",
       [](Command& c) {
         c.ResetFlags();
         return AnyValue();
       }},
      {"GlobalNormalizationFunc", [](Command& c) { return Present(c.GlobalNormalizationFunc()); }},
      {"DebugFlags",
       [](Command& c) {
         c.DebugFlags();
         return AnyValue();
       }},
      // Help, usage and version.
      {"UsageFunc", [](Command&) { return AnyValue(true); }},
      {"HelpFunc", [](Command&) { return AnyValue(true); }},
      {"FlagErrorFunc", [](Command&) { return AnyValue(true); }},
      {"UsageTemplate", [](Command& c) { return AnyValue(c.UsageTemplate()); }},
      {"HelpTemplate", [](Command& c) { return AnyValue(c.HelpTemplate()); }},
      {"VersionTemplate", [](Command& c) { return AnyValue(c.VersionTemplate()); }},
      {"Usage", [](Command& c) { return ErrorOrNothing(c.Usage()); }},
      {"Help", [](Command& c) { return ErrorOrNothing(c.Help()); }},
      {"UsageString", [](Command& c) { return AnyValue(c.UsageString()); }},
      {"UsagePadding", [](Command& c) { return AnyValue(c.UsagePadding()); }},
      {"CommandPathPadding", [](Command& c) { return AnyValue(c.CommandPathPadding()); }},
      {"NamePadding", [](Command& c) { return AnyValue(c.NamePadding()); }},
      {"InitDefaultHelpCmd",
       [](Command& c) {
         c.InitDefaultHelpCmd();
         return AnyValue();
       }},
}));
// With a duplicate name the search would reach just one of the two entries, and std::sort doesn't
// keep the order of equals, so which one would be unspecified. The build fails instead.
static_assert(NamesAreUnique(kCommandMembers));

}  // namespace

// The method is const, but cmd_ points to a non-const command, so getters may still change it.
// Values are computed at the time of the call, and a later read can give a different answer.
std::optional<AnyValue> CommandObject::Member(std::string_view name) const {
  Getter get = FindMember(kCommandMembers, name);
  if (get == nullptr) return std::nullopt;
  return get(*cmd_);
}

// Chosen when a getter in the table passes a reference. Each call makes a new small view around
// the same set, so changes made to the set later show through views handed out before.
AnyValue FlagSetData(flags::FlagSet& set) {
  return AnyValue(std::shared_ptr<const convert::Object>(
      std::make_shared<FlagSetObject>(&set)));
}

// Chosen when a getter passes a set it has been given to keep. The shared pointer inside the value
// then holds the only owner of the set, which lives until the last copy of that pointer is gone.
AnyValue FlagSetData(std::unique_ptr<flags::FlagSet> set) {
  return AnyValue(std::shared_ptr<const convert::Object>(
      std::make_shared<FlagSetObject>(std::move(set))));
}

}  // namespace tavrik::command::internal
