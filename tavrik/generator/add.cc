// The add command: adds a command file to an existing application.
#include <ostream>
#include <string>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/base/quote.h"
#include "tavrik/base/unicode.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/root.h"
#include "tavrik/generator/templates.h"

namespace tavrik::generator {
namespace {

bool IsSeparator(char c) { return c == '-' || c == '_'; }

// Appends the character that starts `rest` in upper case and returns how many
// bytes it took. ASCII letters other than a to z stay as they are, and so does
// a byte that starts no valid UTF-8 sequence.
std::size_t AppendUpper(std::string& out, std::string_view rest) {
  unsigned char c = static_cast<unsigned char>(rest[0]);
  if (c < 0x80) {
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A')
                                       : static_cast<char>(c));
    return 1;
  }
  unicode::DecodedRune r = unicode::DecodeRune(rest);
  if (!r.valid) {
    out.push_back(rest[0]);
    return 1;
  }
  unicode::AppendRune(out, unicode::ToUpperRune(r.rune));
  return static_cast<std::size_t>(r.width);
}

void addAction(Command& cmd, const std::vector<std::string>& args) {
  if (args.empty()) er("add needs a name for the command");

  Project project;
  if (!packageName().empty()) {
    project = NewProject(packageName());
  } else {
    auto [wd, err] = Getwd();
    if (err) er(err);
    project = NewProjectFromPath(wd);
  }

  std::string cmdName = validateCmdName(args[0]);
  // An empty name would write the hidden file "cmd/.go", which Go ignores.
  if (cmdName.empty()) er("add needs a name for the command");
  // The name becomes a file name and a Go identifier: a separator, "." or
  // ".." would place the file outside the command directory.
  if (cmdName.find('/') != std::string::npos || cmdName == "." ||
      cmdName == "..") {
    er("invalid command name " + Quote(cmdName) +
       ": a command name cannot contain \"/\" or be \".\" or \"..\"");
  }
  std::string cmdPath = path::Join({project.CmdPath(), cmdName + ".go"});
  createCmdFile(project.License(), cmdPath, cmdName);
  cmd.OutOrStdout() << cmdName << " created at " << cmdPath << '\n';
}

}  // namespace

std::string validateCmdName(std::string_view source) {
  std::string output;
  std::size_t i = 0;
  const std::size_t n = source.size();
  while (i < n) {
    if (IsSeparator(source[i])) {
      // Until something has been produced, the text before the first
      // separator has not been copied yet.
      if (output.empty()) output = std::string(source.substr(0, i));
      if (i == n - 1) break;
      if (IsSeparator(source[i + 1])) {
        ++i;
        continue;
      }
      // A multi-byte character is upper-cased as a whole, never byte by
      // byte, so the name stays valid UTF-8.
      i += 1 + AppendUpper(output, source.substr(i + 1));
    } else {
      if (!output.empty()) output.push_back(source[i]);
      ++i;
    }
  }
  return output.empty() ? std::string(source) : output;
}

void createCmdFile(const License& license, std::string_view cmdPath,
                   std::string_view cmdName) {
  convert::StringMap data;
  data.Set("copyright", copyrightLine());
  data.Set("license", license.Header);
  data.Set("cmdPackage", path::Base(path::Dir(cmdPath)));
  data.Set("parentName", parentName());
  data.Set("cmdName", std::string(cmdName));
  auto [text, err] = executeTemplate(CmdTemplate(), data);
  if (err) er(err);
  if (Error write_err = writeStringToFile(cmdPath, text)) er(write_err);
}

std::string& packageName() {
  static std::string value;
  return value;
}

std::string& parentName() {
  static std::string value;
  return value;
}

Command& addCmd() {
  // Built in place (commands are not copyable) and kept until the process ends.
  static Command* const cmd = [] {
    auto* c = new Command;
    c->Use = "add [command name]";
    c->Aliases = {"command"};
    c->Short = "Add a command to a Tavrik Application";
    c->Long =
        "Add (tavrik add) will create a new command, with a license and\n"
        "the appropriate structure for a Tavrik-based CLI application,\n"
        "and register it to its parent (default rootCmd).\n"
        "\n"
        "If you want your command to be public, pass in the command name\n"
        "with an initial uppercase letter.\n"
        "\n"
        "Example: tavrik add server -> resulting in a new cmd/server.go";
    c->Run = addAction;
    return c;
  }();
  return *cmd;
}

void initAddFlags() {
  flags::FlagSet& f = addCmd().Flags();
  f.StringVarP(
      &packageName(), "package", "t", "",
      "target package name (e.g. " + std::string(kExampleImportPath) + ")");
  f.StringVarP(&parentName(), "parent", "p", "rootCmd",
               "variable name of parent command for this command");
}

}  // namespace tavrik::generator
