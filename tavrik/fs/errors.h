// Error values of the file-system package: the operating system's error
// numbers, errors that name the operation and path they come from, the
// package's sentinels, and the "does not exist" / "already exists" tests.
#ifndef TAVRIK_FS_ERRORS_H_
#define TAVRIK_FS_ERRORS_H_

#include <string>

#include "tavrik/base/error.h"
#include "tavrik/base/export.h"

namespace tavrik::fs {

// An operating-system error number (ENOENT, EEXIST, ...). Its message is the
// system's description in lower case: "no such file or directory".
class TAVRIK_EXPORT Errno : public ErrorKind {
 public:
  explicit Errno(int code) : code_(code) {}
  std::string Message() const override;
  int code() const { return code_; }

 private:
  int code_;
};

// A failed operation on one path: "open /x/y: no such file or directory".
// The cause, err(), is usually an Errno.
class TAVRIK_EXPORT PathError : public ErrorKind {
 public:
  PathError(std::string op, std::string path, Error err)
      : op_(std::move(op)), path_(std::move(path)), err_(std::move(err)) {}
  std::string Message() const override;
  Error Cause() const override { return err_; }

  const std::string& op() const { return op_; }
  const std::string& path() const { return path_; }
  const Error& err() const { return err_; }

 private:
  std::string op_;
  std::string path_;
  Error err_;
};

// A failed operation on two paths: "rename /a /b: no such file or directory".
class TAVRIK_EXPORT LinkError : public ErrorKind {
 public:
  LinkError(std::string op, std::string old_name, std::string new_name,
            Error err)
      : op_(std::move(op)),
        old_name_(std::move(old_name)),
        new_name_(std::move(new_name)),
        err_(std::move(err)) {}
  std::string Message() const override;
  Error Cause() const override { return err_; }

  const std::string& op() const { return op_; }
  const std::string& old_name() const { return old_name_; }
  const std::string& new_name() const { return new_name_; }
  const Error& err() const { return err_; }

 private:
  std::string op_;
  std::string old_name_;
  std::string new_name_;
  Error err_;
};

// The platform's sentinels.
TAVRIK_EXPORT const Error& ErrNotExist();    // "file does not exist"
TAVRIK_EXPORT const Error& ErrExist();       // "file already exists"
TAVRIK_EXPORT const Error& ErrPermission();  // "permission denied"
TAVRIK_EXPORT const Error& ErrEOF();         // "EOF": a reader has no more data

// The package's sentinels, each compared by identity.
TAVRIK_EXPORT const Error& ErrFileClosed();    // "File is closed"
TAVRIK_EXPORT const Error& ErrOutOfRange();    // "Out of range"
TAVRIK_EXPORT const Error& ErrTooLarge();      // "Too large"
TAVRIK_EXPORT const Error& ErrFileNotFound();  // the very value ErrNotExist()
TAVRIK_EXPORT const Error& ErrFileExists();    // the very value ErrExist()
TAVRIK_EXPORT const Error& ErrDestinationExists();  // the very value ErrExist()

// The former name of tavrik::Unwrap, which walks every kind of error; kept
// for one release.
[[deprecated("use tavrik::Unwrap")]] inline Error Unwrap(const Error& err) {
  return tavrik::Unwrap(err);
}

// True when `err`, or an error it wraps, means that a file does not exist:
// ErrNotExist() or the error number ENOENT.
TAVRIK_EXPORT bool IsNotExist(const Error& err);
// True when `err`, or an error it wraps, means that a file already exists:
// ErrExist() or the error numbers EEXIST and ENOTEMPTY.
TAVRIK_EXPORT bool IsExist(const Error& err);
// True when `err`, or an error it wraps, is ErrPermission(), EACCES or EPERM.
TAVRIK_EXPORT bool IsPermission(const Error& err);

// The error values of the in-memory file system: the same names and texts,
// the same platform sentinels, and its own three values distinct from ours.
namespace mem {
TAVRIK_EXPORT const Error& ErrFileClosed();
TAVRIK_EXPORT const Error& ErrOutOfRange();
TAVRIK_EXPORT const Error& ErrTooLarge();
TAVRIK_EXPORT const Error& ErrFileNotFound();
TAVRIK_EXPORT const Error& ErrFileExists();
TAVRIK_EXPORT const Error& ErrDestinationExists();
}  // namespace mem

}  // namespace tavrik::fs

#endif  // TAVRIK_FS_ERRORS_H_
