# Third-party packages, all from Debian, each behind one imported target.
# The build includes this file, and so does the installed package's config
# file, which finds again on the consumer's machine the packages that the
# installed targets name; nothing records a path of the build machine.
#
# tavrik_find_dependency(<name> [REQUIRED]) creates the target of one
# dependency and sets TAVRIK_DEP_<name>_FOUND. The names:
#   fmt            fmt::fmt-header-only    (public: the headers use fmt)
#   utf8proc       tavrik_deps::utf8proc   (linked by tavrik::base)
#   yaml_cpp       tavrik_deps::yaml_cpp   (linked by tavrik::formats)
#   libyaml        tavrik_deps::libyaml    (linked by tavrik::formats)
#   nlohmann_json  nlohmann_json::nlohmann_json  (header-only, build only)
#   tomlplusplus   tavrik_deps::tomlplusplus     (header-only, build only)
#   httplib        tavrik_deps::httplib    (linked by tavrik::remote)
#   gpgme          tavrik_deps::gpgme      (linked by tavrik::remote)
#
# Static builds prefer the static archives of utf8proc, yaml-cpp and libyaml, so that
# the tavrik program loads as few shared libraries as possible at start-up;
# shared builds (TAVRIK_PREFER_SHARED_DEPS) link their shared libraries, so a
# libtavrik_*.so never carries a copy of them.

# The pkg-config module of each dependency that a consumer's link needs.
set(TAVRIK_PKGCONFIG_fmt fmt)
set(TAVRIK_PKGCONFIG_utf8proc libutf8proc)
set(TAVRIK_PKGCONFIG_yaml_cpp yaml-cpp)
set(TAVRIK_PKGCONFIG_libyaml yaml-0.1)
set(TAVRIK_PKGCONFIG_httplib cpp-httplib)
set(TAVRIK_PKGCONFIG_gpgme gpgme)

# The Debian package that holds each dependency's headers and link files.
set(TAVRIK_DEBIAN_fmt "libfmt-dev (>= 9)")
set(TAVRIK_DEBIAN_utf8proc libutf8proc-dev)
set(TAVRIK_DEBIAN_yaml_cpp libyaml-cpp-dev)
set(TAVRIK_DEBIAN_libyaml libyaml-dev)
set(TAVRIK_DEBIAN_httplib libcpp-httplib-dev)
set(TAVRIK_DEBIAN_gpgme libgpgme-dev)
set(TAVRIK_DEBIAN_nlohmann_json nlohmann-json3-dev)
set(TAVRIK_DEBIAN_tomlplusplus libtomlplusplus-dev)

# Makes <target> an imported library found by header and library name;
# sets <found> to whether it exists. An empty <static_name> uses the shared
# library only.
function(_tavrik_import_library found target header static_name shared_name)
  if(TARGET ${target})
    set(${found} TRUE PARENT_SCOPE)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "${target}" id)
  # The cached choice depends on the preference.
  if(TAVRIK_PREFER_SHARED_DEPS)
    string(APPEND id _SHARED)
  endif()
  find_path(TAVRIK_${id}_INCLUDE_DIR ${header})
  if(TAVRIK_PREFER_SHARED_DEPS OR NOT static_name)
    find_library(TAVRIK_${id}_LIBRARY NAMES ${shared_name})
  else()
    find_library(TAVRIK_${id}_LIBRARY NAMES lib${static_name}.a ${shared_name})
  endif()
  mark_as_advanced(TAVRIK_${id}_INCLUDE_DIR TAVRIK_${id}_LIBRARY)
  if(NOT TAVRIK_${id}_INCLUDE_DIR OR NOT TAVRIK_${id}_LIBRARY)
    set(${found} FALSE PARENT_SCOPE)
    return()
  endif()
  # Global in the build, so that a parent project that vendors tavrik sees
  # the targets its libraries link.
  set(global "")
  if(NOT TAVRIK_DEPENDENCIES_FOR_CONSUMER)
    set(global GLOBAL)
  endif()
  add_library(${target} UNKNOWN IMPORTED ${global})
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${TAVRIK_${id}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${TAVRIK_${id}_INCLUDE_DIR}")
  set(${found} TRUE PARENT_SCOPE)
endfunction()

function(_tavrik_find_config_package package version)
  if(TAVRIK_DEPENDENCIES_FOR_CONSUMER)
    find_package(${package} ${version} QUIET CONFIG)
  else()
    find_package(${package} ${version} QUIET)
  endif()
  set(${package}_FOUND ${${package}_FOUND} PARENT_SCOPE)
endfunction()

macro(tavrik_find_dependency name)
  cmake_parse_arguments(_tavrik_fd "REQUIRED" "" "" ${ARGN})
  set(TAVRIK_DEP_${name}_FOUND FALSE)
  if("${name}" STREQUAL "fmt")
    if(NOT TARGET fmt::fmt-header-only)
      find_package(fmt 9 QUIET)
      # Found in tavrik's folder of a parent project, the target would be
      # seen there only.
      if(TARGET fmt::fmt-header-only AND NOT TAVRIK_DEPENDENCIES_FOR_CONSUMER)
        set_target_properties(fmt::fmt-header-only PROPERTIES IMPORTED_GLOBAL TRUE)
      endif()
    endif()
    if(TARGET fmt::fmt-header-only)
      set(TAVRIK_DEP_${name}_FOUND TRUE)
    endif()
  elseif("${name}" STREQUAL "nlohmann_json")
    if(NOT TARGET nlohmann_json::nlohmann_json)
      _tavrik_find_config_package(nlohmann_json 3)
    endif()
    if(TARGET nlohmann_json::nlohmann_json)
      set(TAVRIK_DEP_${name}_FOUND TRUE)
    endif()
  elseif("${name}" STREQUAL "utf8proc")
    _tavrik_import_library(TAVRIK_DEP_utf8proc_FOUND tavrik_deps::utf8proc utf8proc.h utf8proc utf8proc)
    if(TAVRIK_DEP_utf8proc_FOUND)
      set_property(TARGET tavrik_deps::utf8proc PROPERTY
                   INTERFACE_COMPILE_DEFINITIONS UTF8PROC_STATIC)
      set(TAVRIK_DEP_${name}_FOUND TRUE)
    endif()
  elseif("${name}" STREQUAL "yaml_cpp")
    _tavrik_import_library(TAVRIK_DEP_yaml_cpp_FOUND tavrik_deps::yaml_cpp yaml-cpp/yaml.h yaml-cpp yaml-cpp)
  elseif("${name}" STREQUAL "libyaml")
    _tavrik_import_library(TAVRIK_DEP_libyaml_FOUND tavrik_deps::libyaml yaml.h yaml yaml)
  elseif("${name}" STREQUAL "httplib")
    # Debian ships cpp-httplib as a shared library only.
    _tavrik_import_library(TAVRIK_DEP_httplib_FOUND tavrik_deps::httplib httplib.h "" cpp-httplib)
    if(TAVRIK_DEP_httplib_FOUND)
      # The library was compiled with these switches; its header must see
      # the same ones, or the classes would not match the library.
      # Its pkg-config file names them; Debian's build uses these three.
      set(_tavrik_httplib_defines
          CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT CPPHTTPLIB_BROTLI_SUPPORT)
      find_package(PkgConfig QUIET)
      if(PkgConfig_FOUND)
        pkg_check_modules(_TAVRIK_HTTPLIB_PC QUIET cpp-httplib)
        if(_TAVRIK_HTTPLIB_PC_FOUND)
          set(_tavrik_httplib_defines "")
          foreach(_tavrik_flag IN LISTS _TAVRIK_HTTPLIB_PC_CFLAGS_OTHER)
            if(_tavrik_flag MATCHES "^-D(.+)$")
              list(APPEND _tavrik_httplib_defines ${CMAKE_MATCH_1})
            endif()
          endforeach()
        endif()
      endif()
      set_property(TARGET tavrik_deps::httplib PROPERTY
                   INTERFACE_COMPILE_DEFINITIONS ${_tavrik_httplib_defines})
      set(TAVRIK_DEP_${name}_FOUND TRUE)
    endif()
  elseif("${name}" STREQUAL "gpgme")
    # The static GPGME would need its own dependencies (gpg-error, assuan).
    _tavrik_import_library(TAVRIK_DEP_gpgme_FOUND tavrik_deps::gpgme gpgme.h "" gpgme)
  elseif("${name}" STREQUAL "tomlplusplus")
    find_path(TAVRIK_TOMLPLUSPLUS_INCLUDE_DIR toml++/toml.h)
    mark_as_advanced(TAVRIK_TOMLPLUSPLUS_INCLUDE_DIR)
    if(TAVRIK_TOMLPLUSPLUS_INCLUDE_DIR)
      if(NOT TARGET tavrik_deps::tomlplusplus)
        add_library(tavrik_deps::tomlplusplus INTERFACE IMPORTED GLOBAL)
        set_target_properties(tavrik_deps::tomlplusplus PROPERTIES
          INTERFACE_INCLUDE_DIRECTORIES ${TAVRIK_TOMLPLUSPLUS_INCLUDE_DIR}
          INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1)
      endif()
      set(TAVRIK_DEP_${name}_FOUND TRUE)
    endif()
  else()
    message(FATAL_ERROR "tavrik_find_dependency: no dependency named ${name}")
  endif()
  if(_tavrik_fd_REQUIRED AND NOT TAVRIK_DEP_${name}_FOUND)
    message(FATAL_ERROR "tavrik needs ${name}: install ${TAVRIK_DEBIAN_${name}} "
                        "(scripts/install-deps installs every package of the build)")
  endif()
endmacro()
