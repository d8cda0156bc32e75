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

# The configuration formats link the JSON, YAML and TOML libraries privately;
# a static tavrik::formats still names them in its link interface, so the
# installed package needs the same targets as the build.
if(COMMAND find_dependency)
  find_dependency(nlohmann_json 3)
else()
  find_package(nlohmann_json 3 REQUIRED)
endif()
find_path(YAML_CPP_INCLUDE_DIR yaml-cpp/yaml.h REQUIRED)
find_library(YAML_CPP_LIBRARY NAMES libyaml-cpp.a yaml-cpp REQUIRED)
if(NOT TARGET tavrik_deps::yaml_cpp)
  add_library(tavrik_deps::yaml_cpp UNKNOWN IMPORTED)
  set_target_properties(tavrik_deps::yaml_cpp PROPERTIES
    IMPORTED_LOCATION ${YAML_CPP_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${YAML_CPP_INCLUDE_DIR})
endif()
find_path(LIBYAML_INCLUDE_DIR yaml.h REQUIRED)
find_library(LIBYAML_LIBRARY NAMES libyaml.a yaml REQUIRED)
if(NOT TARGET tavrik_deps::libyaml)
  add_library(tavrik_deps::libyaml UNKNOWN IMPORTED)
  set_target_properties(tavrik_deps::libyaml PROPERTIES
    IMPORTED_LOCATION ${LIBYAML_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LIBYAML_INCLUDE_DIR})
endif()
find_path(TOMLPLUSPLUS_INCLUDE_DIR toml++/toml.h REQUIRED)
if(NOT TARGET tavrik_deps::tomlplusplus)
  add_library(tavrik_deps::tomlplusplus INTERFACE IMPORTED)
  set_target_properties(tavrik_deps::tomlplusplus PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${TOMLPLUSPLUS_INCLUDE_DIR}
    INTERFACE_COMPILE_DEFINITIONS TOML_HEADER_ONLY=1)
endif()
