/*
 * Holds a single notepad and loggers copied from its fields, all built together by whichever
 * accessor is called first and returned by reference from then on.
 */
#include "tavrik/logging/default_notepad.h"

#include "tavrik/base/standard_streams.h"

namespace tavrik::logging {
namespace {

struct DefaultState {
  DefaultState()
      : notepad(NewNotepad(kLevelError, kLevelWarn, &StandardOutput(),
                           &Discard(), "", kStdFlags)),
        TRACE(notepad.TRACE),
        DEBUG(notepad.DEBUG),
        INFO(notepad.INFO),
        WARN(notepad.WARN),
        ERROR(notepad.ERROR),
        CRITICAL(notepad.CRITICAL),
        FATAL(notepad.FATAL),
        LOG(notepad.LOG),
        FEEDBACK(notepad.FEEDBACK) {}

  Notepad notepad;
  // These members must stay below notepad: members are initialised in declaration order, and each
  // of these copies a field that notepad must already have.
  const Logger TRACE, DEBUG, INFO, WARN, ERROR, CRITICAL, FATAL, LOG;
  const Feedback FEEDBACK;
};

// Never destroyed, so logging stays usable during static destruction.
DefaultState& State() {
  // A function-local static is initialised once even when several threads arrive together, so
  // every caller gets the same state.
  static DefaultState* const kState = new DefaultState();
  return *kState;
}

}  // namespace

Notepad& defaultNotepad() { return State().notepad; }

const Logger& TRACE() { return State().TRACE; }
const Logger& DEBUG() { return State().DEBUG; }
const Logger& INFO() { return State().INFO; }
const Logger& WARN() { return State().WARN; }
const Logger& ERROR() { return State().ERROR; }
const Logger& CRITICAL() { return State().CRITICAL; }
const Logger& FATAL() { return State().FATAL; }
const Logger& LOG() { return State().LOG; }
const Feedback& FEEDBACK() { return State().FEEDBACK; }

}  // namespace tavrik::logging
