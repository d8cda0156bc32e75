/*
 * Builds the error messages and sentinels and answers the three "what kind of failure" questions.
 * IsNotExist, IsExist and IsPermission each pass their sentinel and a set of error numbers to
 * Matches, which peels wrappers off one at a time. Sentinels are compared by identity, so a new
 * Error with the same text does not match.
 */
#include "tavrik/fs/errors.h"

#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

namespace tavrik::fs {
namespace {

// Sentinels below are allocated once and never destroyed.
template <typename Pred>
bool Matches(Error err, const Error& sentinel, Pred errno_matches) {
  // For PathError("open", "/a", Errno(EEXIST)) the first pass matches nothing and unwraps; the
  // second finds the Errno, and errno_matches decides.
  while (err) {
    if (err == sentinel) return true;
    // An Errno settles the answer, so nothing beneath it is looked at.
    if (const Errno* e = err.As<Errno>()) return errno_matches(e->code());
    err = tavrik::Unwrap(err);
  }
  return false;
}

}  // namespace

std::string Errno::Message() const {
  // For ENOENT the GNU C library gives "No such file or directory": 'N' is upper case and 'o'
  // lower, so only the 'N' changes.
  std::string text = std::generic_category().message(code_);
  // The C library capitalises its descriptions; keep acronyms as they are.
  if (text.size() >= 2 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1]))) {
    text[0] =
        static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  }
  return text;
}

std::string PathError::Message() const {
  return op_ + " " + path_ + ": " + err_.Message();
}

std::string LinkError::Message() const {
  return op_ + " " + old_name_ + " " + new_name_ + ": " + err_.Message();
}

const Error& ErrNotExist() {
  static const Error* const kErr = new Error("file does not exist");
  return *kErr;
}
const Error& ErrExist() {
  static const Error* const kErr = new Error("file already exists");
  return *kErr;
}
const Error& ErrPermission() {
  static const Error* const kErr = new Error("permission denied");
  return *kErr;
}
const Error& ErrEOF() {
  static const Error* const kErr = new Error("EOF");
  return *kErr;
}

const Error& ErrFileClosed() {
  static const Error* const kErr = new Error("File is closed");
  return *kErr;
}
const Error& ErrOutOfRange() {
  static const Error* const kErr = new Error("Out of range");
  return *kErr;
}
const Error& ErrTooLarge() {
  static const Error* const kErr = new Error("Too large");
  return *kErr;
}
const Error& ErrFileNotFound() { return ErrNotExist(); }
const Error& ErrFileExists() { return ErrExist(); }
const Error& ErrDestinationExists() { return ErrExist(); }

bool IsNotExist(const Error& err) {
  return Matches(err, ErrNotExist(), [](int code) { return code == ENOENT; });
}

bool IsExist(const Error& err) {
  // ENOTEMPTY counts too: removing a directory that still has entries fails because something
  // exists.
  return Matches(err, ErrExist(),
                 [](int code) { return code == EEXIST || code == ENOTEMPTY; });
}

bool IsPermission(const Error& err) {
  return Matches(err, ErrPermission(),
                 [](int code) { return code == EACCES || code == EPERM; });
}

namespace mem {
// A separate static from the outer function of the same name, hence a different identity.
const Error& ErrFileClosed() {
  static const Error* const kErr = new Error("File is closed");
  return *kErr;
}
const Error& ErrOutOfRange() {
  static const Error* const kErr = new Error("Out of range");
  return *kErr;
}
const Error& ErrTooLarge() {
  static const Error* const kErr = new Error("Too large");
  return *kErr;
}
// The namespace mem declares no ErrNotExist, so this name resolves to the enclosing one and
// IsNotExist accepts the result.
const Error& ErrFileNotFound() { return ErrNotExist(); }
const Error& ErrFileExists() { return ErrExist(); }
const Error& ErrDestinationExists() { return ErrExist(); }
}  // namespace mem

}  // namespace tavrik::fs
