// The default notepad and the package-level loggers published from it.
//
// Created together on first use: terminal threshold ERROR, log threshold
// WARN, standard output as the terminal stream, Discard() as the log stream,
// no prefix, date and time header. So TRACE, DEBUG and INFO lines are only
// counted, WARN lines are counted and discarded, and ERROR, CRITICAL and
// FATAL lines reach standard output. The package-level loggers are copies
// taken at creation: changing the default notepad's settings later rebuilds
// its own loggers and counters but not these.
//
//   tavrik::logging::DEBUG().Println("Alias", alias, "to", target);
#ifndef TAVRIK_LOGGING_DEFAULT_NOTEPAD_H_
#define TAVRIK_LOGGING_DEFAULT_NOTEPAD_H_

#include "tavrik/base/export.h"
#include "tavrik/logging/logger.h"
#include "tavrik/logging/notepad.h"

namespace tavrik::logging {

TAVRIK_EXPORT Notepad& defaultNotepad();

TAVRIK_EXPORT const Logger& TRACE();
TAVRIK_EXPORT const Logger& DEBUG();
TAVRIK_EXPORT const Logger& INFO();
TAVRIK_EXPORT const Logger& WARN();
TAVRIK_EXPORT const Logger& ERROR();
TAVRIK_EXPORT const Logger& CRITICAL();
TAVRIK_EXPORT const Logger& FATAL();
TAVRIK_EXPORT const Logger& LOG();
TAVRIK_EXPORT const Feedback& FEEDBACK();

}  // namespace tavrik::logging

#endif  // TAVRIK_LOGGING_DEFAULT_NOTEPAD_H_
