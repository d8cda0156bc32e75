/*
 * Holds the Go source texts for a generated application as templates in the syntax of Go's
 * text/template. Each function builds its text on the first call, joining the lines through one
 * helper, and then returns a reference to the same string. The texts depend on each other: the
 * main file calls Execute, which the root command file defines in package cmd, and an added
 * command registers itself with a parent variable such as rootCmd. Renaming one of these means
 * changing the others.
 */
#include "tavrik/generator/go/templates.h"

#include <initializer_list>

namespace tavrik::generator::go {
namespace {

// Adds a newline after each line, the last one included, so an empty string gives a blank line:
// {"a", "", "b"} becomes "a\n\nb\n", and the first loop counts 2 + 1 + 2 = 5 bytes for it. The
// characters are copied, so the views need to live only until the call returns.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::size_t size = 0;
  for (std::string_view line : lines) size += line.size() + 1;
  std::string out;
  out.reserve(size);
  for (std::string_view line : lines) out.append(line).push_back('\n');
  return out;
}

}  // namespace

const std::string& MainTemplate() {
  static const std::string text = Lines({
      "{{ comment .copyright }}",
      "{{if .license}}{{ comment .license }}{{end}}",
      "",
      "package main",
      "",
      "import \"{{ .importpath }}\"",
      "",
      "func main() {",
      "\tcmd.Execute()",
      "}",
  });
  return text;
}

const std::string& RootCmdTemplate() {
  // The {{end}} closes the {{if .pellan}} on the line before this one in the text. That line's
  // newline stays outside the condition, so one blank line separates the standard imports from the
  // rest in either case.
  static const std::string homedir_import =
      "\thomedir \"" + std::string(kHomedirImportPath) + "\"{{end}}";
  // Opens the condition that config_import closes. As it starts at the end of this line, the
  // newline belongs to it, and no blank line is left before the closing parenthesis when pellan is
  // off.
  static const std::string framework_import =
      "\t\"" + std::string(kFrameworkImportPath) + "\"{{if .pellan}}";
  static const std::string config_import =
      "\t\"" + std::string(kConfigImportPath) + "\"{{end}}";
  // Go rejects unused imports and undefined names, so all parts under .pellan have to switch
  // together: the two imports, cfgFile, the OnInitialize call, the live flag line and initConfig.
  // fmt and os stay unconditional because Execute uses them. In "{ {{- if" the space keeps the Go
  // brace apart from the delimiter, and the dash trims it from the output. Adjacent literals
  // without a comma form one output line.
  static const std::string text = Lines({
      "{{comment .copyright}}",
      "{{if .license}}{{comment .license}}{{end}}",
      "",
      "package cmd",
      "",
      "import (",
      "\t\"fmt\"",
      "\t\"os\"",
      "{{if .pellan}}",
      homedir_import,
      framework_import,
      config_import,
      "){{if .pellan}}",
      "",
      "var cfgFile string{{end}}",
      "",
      "// rootCmd represents the base command when called without any "
      "subcommands",
      "var rootCmd = &tavrik.Command{",
      "\tUse:   \"{{.appName}}\",",
      "\tShort: \"A brief description of your application\",",
      "\tLong: `A longer description that spans multiple lines and likely "
      "contains",
      "examples and usage of using your application. For example:",
      "",
      "Tavrik is a CLI library for Go that empowers applications.",
      "This application is a tool to generate the needed files",
      "to quickly create a Tavrik application.`,",
      "\t// Uncomment the following line if your bare application",
      "\t// has an action associated with it:",
      "\t//\tRun: func(cmd *tavrik.Command, args []string) { },",
      "}",
      "",
      "// Execute adds all child commands to the root command and sets flags "
      "appropriately.",
      "// This is called by main.main(). It only needs to happen once to the "
      "rootCmd.",
      "func Execute() {",
      "\tif err := rootCmd.Execute(); err != nil {",
      "\t\tfmt.Println(err)",
      "\t\tos.Exit(1)",
      "\t}",
      "}",
      "",
      "func init() { {{- if .pellan}}",
      "\ttavrik.OnInitialize(initConfig)",
      "{{end}}",
      "\t// Here you will define your flags and configuration settings.",
      "\t// Tavrik supports persistent flags, which, if defined here,",
      "\t// will be global for your application.{{ if .pellan }}",
      "\trootCmd.PersistentFlags().StringVar(&cfgFile, \"config\", \"\", "
      "\"config file (default "
      "is $HOME/.{{ .appName }}.yaml)\"){{ else }}",
      "\t// rootCmd.PersistentFlags().StringVar(&cfgFile, \"config\", \"\", "
      "\"config file "
      "(default is $HOME/.{{ .appName }}.yaml)\"){{ end }}",
      "",
      "\t// Tavrik also supports local flags, which will only run",
      "\t// when this action is called directly.",
      "\trootCmd.Flags().BoolP(\"toggle\", \"t\", false, \"Help message for "
      "toggle\")",
      "}{{ if .pellan }}",
      "",
      "// initConfig reads in config file and ENV variables if set.",
      "func initConfig() {",
      "\tif cfgFile != \"\" {",
      "\t\t// Use config file from the flag.",
      "\t\tpellan.SetConfigFile(cfgFile)",
      "\t} else {",
      "\t\t// Find home directory.",
      "\t\thome, err := homedir.Dir()",
      "\t\tif err != nil {",
      "\t\t\tfmt.Println(err)",
      "\t\t\tos.Exit(1)",
      "\t\t}",
      "",
      "\t\t// Search config in home directory with name \".{{ .appName }}\" "
      "(without extension).",
      "\t\tpellan.AddConfigPath(home)",
      "\t\tpellan.SetConfigName(\".{{ .appName }}\")",
      "\t}",
      "",
      "\tpellan.AutomaticEnv() // read in environment variables that match",
      "",
      "\t// If a config file is found, read it in.",
      "\tif err := pellan.ReadInConfig(); err == nil {",
      "\t\tfmt.Println(\"Using config file:\", pellan.ConfigFileUsed())",
      "\t}",
      "}{{ end }}",
  });
  return text;
}

const std::string& CmdTemplate() {
  static const std::string framework_import =
      "\t\"" + std::string(kFrameworkImportPath) + "\"";
  // cmdName is pasted into identifiers, so it has to be fit for a Go name: "serve" with parent
  // "rootCmd" gives "var serveCmd" and "rootCmd.AddCommand(serveCmd)". The parent is written
  // without a package qualifier and therefore has to be declared in cmdPackage. The Long text sits
  // in a Go raw string, which cannot contain a backquote.
  static const std::string text = Lines({
      "{{comment .copyright}}",
      "{{if .license}}{{comment .license}}{{end}}",
      "",
      "package {{.cmdPackage}}",
      "",
      "import (",
      "\t\"fmt\"",
      "",
      framework_import,
      ")",
      "",
      "// {{.cmdName}}Cmd represents the {{.cmdName}} command",
      "var {{.cmdName}}Cmd = &tavrik.Command{",
      "\tUse:   \"{{.cmdName}}\",",
      "\tShort: \"A brief description of your command\",",
      "\tLong: `A longer description that spans multiple lines and likely "
      "contains examples",
      "and usage of using your command. For example:",
      "",
      "Tavrik is a CLI library for Go that empowers applications.",
      "This application is a tool to generate the needed files",
      "to quickly create a Tavrik application.`,",
      "\tRun: func(cmd *tavrik.Command, args []string) {",
      "\t\tfmt.Println(\"{{.cmdName}} called\")",
      "\t},",
      "}",
      "",
      "func init() {",
      "\t{{.parentName}}.AddCommand({{.cmdName}}Cmd)",
      "",
      "\t// Here you will define your flags and configuration settings.",
      "",
      "\t// Tavrik supports Persistent Flags which will work for this command",
      "\t// and all subcommands, e.g.:",
      "\t// {{.cmdName}}Cmd.PersistentFlags().String(\"foo\", \"\", \"A help "
      "for foo\")",
      "",
      "\t// Tavrik supports local flags which will only run when this command",
      "\t// is called directly, e.g.:",
      "\t// {{.cmdName}}Cmd.Flags().BoolP(\"toggle\", \"t\", false, \"Help "
      "message for toggle\")",
      "}",
  });
  return text;
}

}  // namespace tavrik::generator::go
