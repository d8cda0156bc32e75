// Error values of the file-system package: the operating system's error
// numbers, errors that name the operation and path they come from, the
// package's sentinels, and the "does not exist" / "already exists" tests.
#ifndef TAVRIK_FS_ERRORS_H_
#define TAVRIK_FS_ERRORS_H_

#include <string>

#include "tavrik/base/error.h"

namespace tavrik::fs {

// An operating-system error number (ENOENT, EEXIST, ...). Its message is the
// system's description in lower case: "no such file or directory".
struct Errno : ErrorKind {
  explicit Errno(int c) : code(c) {}
  std::string Message() const override;
  int code;
};

// A failed operation on one path: "open /x/y: no such file or directory".
struct PathError : ErrorKind {
  PathError(std::string o, std::string p, Error e)
      : op(std::move(o)), path(std::move(p)), err(std::move(e)) {}
  std::string Message() const override;
  std::string op;
  std::string path;
  Error err;  // the cause, usually an Errno
};

// A failed operation on two paths: "rename /a /b: no such file or directory".
struct LinkError : ErrorKind {
  LinkError(std::string o, std::string old_path, std::string new_path, Error e)
      : op(std::move(o)),
        old_name(std::move(old_path)),
        new_name(std::move(new_path)),
        err(std::move(e)) {}
  std::string Message() const override;
  std::string op;
  std::string old_name;
  std::string new_name;
  Error err;
};

// The platform's sentinels.
const Error& ErrNotExist();    // "file does not exist"
const Error& ErrExist();       // "file already exists"
const Error& ErrPermission();  // "permission denied"
const Error& ErrEOF();         // "EOF": a reader has no more data

// The package's sentinels, each compared by identity.
const Error& ErrFileClosed();         // "File is closed"
const Error& ErrOutOfRange();         // "Out of range"
const Error& ErrTooLarge();           // "Too large"
const Error& ErrFileNotFound();       // the very value ErrNotExist()
const Error& ErrFileExists();         // the very value ErrExist()
const Error& ErrDestinationExists();  // the very value ErrExist()

// The error a PathError or LinkError wraps; an empty Error otherwise.
Error Unwrap(const Error& err);

// True when `err`, or an error it wraps, means that a file does not exist:
// ErrNotExist() or the error number ENOENT.
bool IsNotExist(const Error& err);
// True when `err`, or an error it wraps, means that a file already exists:
// ErrExist() or the error numbers EEXIST and ENOTEMPTY.
bool IsExist(const Error& err);
// True when `err`, or an error it wraps, is ErrPermission(), EACCES or EPERM.
bool IsPermission(const Error& err);

// The error values of the in-memory file system: the same names and texts,
// the same platform sentinels, and its own three values distinct from ours.
namespace mem {
const Error& ErrFileClosed();
const Error& ErrOutOfRange();
const Error& ErrTooLarge();
const Error& ErrFileNotFound();
const Error& ErrFileExists();
const Error& ErrDestinationExists();
}  // namespace mem

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_ERRORS_H_
