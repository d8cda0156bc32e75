// TAVRIK_EXPORT marks the declarations of the installed headers that make up
// the libraries' interface. Shared libraries are built with hidden
// visibility, so only what carries the mark is exported from a
// libtavrik_*.so; in static libraries it changes nothing.
#ifndef TAVRIK_BASE_EXPORT_H_
#define TAVRIK_BASE_EXPORT_H_

#define TAVRIK_EXPORT __attribute__((visibility("default")))

#endif  // TAVRIK_BASE_EXPORT_H_
