// The zsh completion script: command names completed by position, one case
// per parent name at every level of the tree, file names everywhere else.
#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrik/command/command.h"
#include "tavrik/command/internal/script_text.h"

namespace tavrik {
namespace {

int Depth(Command& cmd) {
  int deepest = -1;
  for (Command* child : cmd.Commands())
    deepest = std::max(deepest, Depth(*child));
  return deepest + 1;
}

bool PlainChar(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= '0' && ch <= '9') ||
         std::string_view("_.,+@%=/-").find(ch) != std::string_view::npos;
}

// A command name as a case pattern: characters the shell treats apart get a
// backslash, so an odd name cannot break the script.
std::string CasePattern(std::string_view name) {
  std::string out;
  for (char ch : name) {
    if (!PlainChar(ch)) out.push_back('\\');
    out.push_back(ch);
  }
  return out;
}

// A command name as an item of the "(a b c)" list inside a single-quoted
// argument: such characters get a backslash for the list, and a single
// quote leaves and re-enters the shell quoting.
std::string ListItem(std::string_view name) {
  std::string out;
  for (char ch : name) {
    if (!PlainChar(ch)) out.push_back('\\');
    if (ch == '\'') {
      out.append("'\\''");
    } else {
      out.push_back(ch);
    }
  }
  return out;
}

void AppendLevelBlock(std::string& out, int level,
                      const std::vector<Command*>& commands) {
  out.append("    case $words[").append(std::to_string(level)).append("] in\n");
  // Children grouped by the name of their parent, in order of appearance.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (Command* cmd : commands) {
    const std::string parent = cmd->Parent()->Name();
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.first == parent; });
    if (group == groups.end()) {
      groups.emplace_back(parent, std::vector<std::string>());
      group = groups.end() - 1;
    }
    group->second.push_back(cmd->Name());
  }
  for (const auto& [parent, names] : groups) {
    out.append("      ").append(CasePattern(parent)).append(")\n");
    out.append("        _arguments '")
        .append(std::to_string(level))
        .append(": :(");
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i > 0) out.push_back(' ');
      out.append(ListItem(names[i]));
    }
    out.append(")'\n");
    out.append("      ;;\n");
  }
  out.append(
      "      *)\n"
      "        _arguments '*: :_files'\n"
      "      ;;\n"
      "    esac\n");
}

std::string ZshScript(Command& root) {
  const int depth = Depth(root);
  std::string out;
  out.append("#compdef ").append(root.Name()).append("\n\n");

  out.append("_arguments \\\n");
  for (int i = 1; i <= depth; ++i) {
    const std::string n = std::to_string(i);
    out.append("  '").append(n).append(": :->level").append(n).append("' \\\n");
  }
  out.append("  '").append(std::to_string(depth + 1)).append(": :_files'\n");

  out.append("case $state in\n");
  std::vector<Command*> level = {&root};
  for (int i = 1; i <= depth; ++i) {
    std::vector<Command*> next;
    for (Command* cmd : level) {
      const std::vector<Command*>& children = cmd->Commands();
      next.insert(next.end(), children.begin(), children.end());
    }
    level = std::move(next);
    out.append("  level").append(std::to_string(i)).append(")\n");
    AppendLevelBlock(out, i, level);
    out.append("  ;;\n");
  }
  out.append(
      "  *)\n"
      "    _arguments '*: :_files'\n"
      "  ;;\n"
      "esac\n");
  return out;
}

}  // namespace

Error Command::GenZshCompletion(std::ostream& out) {
  return command::internal::WriteScript(out, ZshScript(*this));
}

Error Command::GenZshCompletionFile(const std::string& filename) {
  return command::internal::WriteScriptFile(filename, ZshScript(*this));
}

}  // namespace tavrik
