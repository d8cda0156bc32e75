# Third-party packages, all from Debian. Static archives and header-only forms
# are preferred so that the tavrik executable loads as few shared libraries as
# possible at start-up.

if(COMMAND find_dependency)
  find_dependency(fmt 9)
else()
  find_package(fmt 9 REQUIRED)
endif()

find_path(UTF8PROC_INCLUDE_DIR utf8proc.h REQUIRED)
find_library(UTF8PROC_LIBRARY NAMES libutf8proc.a utf8proc REQUIRED)
if(NOT TARGET tavrik_deps::utf8proc)
  add_library(tavrik_deps::utf8proc UNKNOWN IMPORTED)
  set_target_properties(tavrik_deps::utf8proc PROPERTIES
    IMPORTED_LOCATION ${UTF8PROC_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${UTF8PROC_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
endif()

if(TAVRIK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
