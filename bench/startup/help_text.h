// The bytes `tavrik --help` prints, shared by the start-up baselines
// (run_startup_bench.sh warns when tavrik prints anything else).
#ifndef TAVRIK_BENCH_STARTUP_HELP_TEXT_H_
#define TAVRIK_BENCH_STARTUP_HELP_TEXT_H_

// Holds the help text as an array rather than a pointer, so that sizeof gives its length plus the
// terminating NUL, which a program writing raw bytes must subtract. The text starts right after
// the opening parenthesis and ends with a newline, and every space inside the literal is printed
// as it stands.
inline constexpr char kHelp[] =
    R"(Tavrik is a CLI library for Go that empowers applications.
This application is a tool to generate the needed files
to quickly create a Tavrik application.

Usage:
  tavrik [command]

Available Commands:
  add         Add a command to a Tavrik Application
  help        Help about any command
  init        Initialize a Tavrik Application

Flags:
  -a, --author string    author name for copyright attribution (default "YOUR NAME")
      --config string    config file (default is $HOME/.tavrik.yaml)
  -h, --help             help for tavrik
  -l, --license string   name of license for the project
      --pellan           use Pellan for configuration (default true)
      --version          version for tavrik

Use "tavrik [command] --help" for more information about a command.
)";

#endif  // TAVRIK_BENCH_STARTUP_HELP_TEXT_H_
