#!/bin/sh
# Doxygen input filter: the headers' line comments become documentation
# comments, read as plain text (Doxygen's commands and links escaped), and
# the file's opening comment describes the file; divider lines (// ----)
# stay plain comments. Specialisations of other
# libraries' templates (fmt::formatter, std::hash) are left out.
exec awk '
  NR == 1 && /^\/\/ / { print "/// \\file"; banner = 1 }
  banner && !/^\/\// { banner = 0 }
  /^[ \t]*\/\/ ----/ { print; next }
  /^[ \t]*\/\/( |$)/ {
    i = index($0, "//")
    text = substr($0, i + 2)
    gsub(/\\/, "\\\\\\\\", text)
    gsub(/[@#<>&%$]/, "\\\\&", text)
    gsub(/ ::/, " \\\\::", text)
    $0 = substr($0, 1, i - 1) "///" text
  }
  held != "" {
    if ($0 ~ /^struct (fmt|std)::/) { print "/// \\cond"; skipping = 1 }
    print held
    held = ""
  }
  /^template <>$/ { held = $0; next }
  { print }
  skipping && /^};/ { print "/// \\endcond"; skipping = 0 }
' "$1"
