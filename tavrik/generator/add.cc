// The add command: adds a command file to an existing application.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tavrik/base/path.h"
#include "tavrik/base/standard_streams.h"
#include "tavrik/base/unicode.h"
#include "tavrik/generator/actions.h"
#include "tavrik/generator/helpers.h"
#include "tavrik/generator/language.h"
#include "tavrik/generator/project_writer.h"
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

// Where add looks for the project's language: the directory --package
// names, when it is one, else the working directory. Null when neither is
// known.
std::optional<std::string> ProjectDirForLanguage() {
  auto [wd, err] = Getwd();
  const std::string& package = packageName();
  if (package.empty()) return err ? std::nullopt : std::optional(wd);
  std::string dir = path::IsAbs(package) ? path::Clean(package)
                    : err                ? std::string()
                                         : path::Join({wd, package});
  if (dir.empty()) return std::nullopt;
  if (auto [info, err] = Os().Stat(dir); err || !info.IsDir()) {
    return std::nullopt;
  }
  return dir;
}

void addAction(Command& cmd, const std::vector<std::string>& args) {
  if (args.empty()) er("add needs a name for the command");
  std::optional<std::string> here = ProjectDirForLanguage();
  const Language& language =
      ChooseLanguage(langName(), here ? &*here : nullptr);

  std::unique_ptr<Target> target = language.AddTarget(packageName());
  std::string cmdName = language.CommandName(args[0]);
  language.CheckParentName(parentName());
  const License license = target->ProjectLicense();
  std::string cmdPath = createCmdFile(*target, license, cmdName, parentName());
  WriteText(cmd.OutOrStdout(), cmdName + " created at " + cmdPath + '\n');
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

std::string createCmdFile(Target& target, const License& license,
                          const std::string& cmdName,
                          const std::string& parentName) {
  FileSpec file = target.CommandFile(license, cmdName, parentName);
  auto [text, err] = executeTemplate(file.templ, file.data, file.comments);
  if (err) er(err);
  ProjectWriter writer;
  if (Error write_err = writer.Write(file.path, text)) er(write_err);
  writer.Commit();
  return file.path;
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
  f.StringVar(&langName(), "lang", "",
              "language of the project: go or c++ (default: the project's)");
}

}  // namespace tavrik::generator
