// tavrik's answers to shell completion (`tavrik __complete ...`) beyond its
// commands and flags: license names for --license, the languages for
// --lang, and nothing for --parent.
#ifndef TAVRIK_GENERATOR_COMPLETIONS_H_
#define TAVRIK_GENERATOR_COMPLETIONS_H_

namespace tavrik::generator {

// Registers the completion functions; start-up calls it once the flags are
// defined.
void initCompletions();

}  // namespace tavrik::generator

#endif  // TAVRIK_GENERATOR_COMPLETIONS_H_
