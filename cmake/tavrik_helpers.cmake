# Helpers that every library folder uses, so each CMakeLists.txt reads the same.

set(TAVRIK_WARNINGS -Wall -Wextra -Wpedantic)
if(TAVRIK_WERROR)
  list(APPEND TAVRIK_WARNINGS -Werror)
endif()

# Dependencies used only inside a library's sources: they never appear in
# the link interface of the installed targets.
set(TAVRIK_HEADER_ONLY_DEPS nlohmann_json::nlohmann_json tavrik_deps::tomlplusplus)

# The shared libraries' ABI version: major and minor while the major version
# is 0, since minor releases still change the ABI; the major alone after.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(TAVRIK_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(TAVRIK_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# tavrik_cc_library(NAME flags SRCS a.cc HDRS a.h DEPS tavrik::base
#                   PRIVATE_DEPS tavrik_deps::x [INTERNAL] [NOT_IN_UMBRELLA])
# creates the target tavrik_<NAME> with the alias tavrik::<NAME>. DEPS are
# public (tavrik libraries, fmt), PRIVATE_DEPS are used by the sources only;
# both name imported targets, never paths. Unless INTERNAL, the library and
# its headers are installed and exported, it is a component of the package
# and, unless NOT_IN_UMBRELLA, a part of tavrik::tavrik. INTERNAL libraries
# are always static, so that no installed program needs them at run time.
function(tavrik_cc_library)
  cmake_parse_arguments(T "INTERNAL;NOT_IN_UMBRELLA" "NAME" "SRCS;HDRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target tavrik_${T_NAME})
  foreach(dep ${T_DEPS} ${T_PRIVATE_DEPS})
    if(IS_ABSOLUTE "${dep}")
      message(FATAL_ERROR "tavrik_cc_library(${T_NAME}): ${dep} is a path; "
                          "link an imported target (cmake/tavrik_dependencies.cmake)")
    endif()
  endforeach()
  set(private_deps "")
  foreach(dep ${T_PRIVATE_DEPS})
    if(dep IN_LIST TAVRIK_HEADER_ONLY_DEPS)
      list(APPEND private_deps $<BUILD_INTERFACE:${dep}>)
    else()
      list(APPEND private_deps ${dep})
    endif()
  endforeach()

  if(T_SRCS)
    if(T_INTERNAL)
      add_library(${target} STATIC ${T_SRCS} ${T_HDRS})
    else()
      add_library(${target} ${T_SRCS} ${T_HDRS})
    endif()
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include>)
    target_link_libraries(${target} PUBLIC ${T_DEPS} PRIVATE ${private_deps})
    target_compile_options(${target} PRIVATE ${TAVRIK_WARNINGS})
    # The headers need C++20: the requirement travels with the target to
    # everything that links it, installed or vendored.
    target_compile_features(${target} PUBLIC cxx_std_20)
    set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      # Only what the headers mark TAVRIK_EXPORT is part of the ABI.
      # Installed in one folder, each library finds the others beside it
      # wherever that folder is.
      set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION} SOVERSION ${TAVRIK_SOVERSION}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
        INSTALL_RPATH "$ORIGIN")
    endif()
    # The code is compiled into one section per function and object, so a
    # program that links the library drops what it never calls; a target
    # with the property TAVRIK_KEEP_SECTIONS set keeps everything.
    target_link_options(${target} INTERFACE
      "$<$<AND:$<CXX_COMPILER_ID:GNU,Clang>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<NOT:$<BOOL:$<TARGET_PROPERTY:TAVRIK_KEEP_SECTIONS>>>>:LINKER:--gc-sections>")
  else()
    add_library(${target} INTERFACE ${T_HDRS})
    target_include_directories(${target} INTERFACE
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include>)
    target_link_libraries(${target} INTERFACE ${T_DEPS})
    target_compile_features(${target} INTERFACE cxx_std_20)
  endif()
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${T_NAME})
  add_library(tavrik::${T_NAME} ALIAS ${target})
  # Vendored by another project, a library is built only when that project
  # links it.
  if(NOT TAVRIK_TOP_LEVEL AND NOT TAVRIK_INSTALL)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(T_INTERNAL)
    return()
  endif()

  # What the package's config file, the pkg-config files and the Debian
  # package need to know about each library.
  set(tavrik_deps "")
  foreach(dep ${T_DEPS})
    if(dep MATCHES "^tavrik::(.+)$")
      list(APPEND tavrik_deps ${CMAKE_MATCH_1})
    endif()
  endforeach()
  _tavrik_packages_of(public_packages ${T_DEPS})
  _tavrik_packages_of(private_packages ${T_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY TAVRIK_LIBRARIES ${T_NAME})
  foreach(header ${T_HDRS})
    set_property(GLOBAL APPEND PROPERTY TAVRIK_INSTALLED_HEADERS
                 ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT header MATCHES "(^|/)internal(/|\\.h$)")
      set_property(GLOBAL APPEND PROPERTY TAVRIK_PUBLIC_HEADERS
                   ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    endif()
  endforeach()
  if(NOT T_NOT_IN_UMBRELLA)
    set_property(GLOBAL APPEND PROPERTY TAVRIK_UMBRELLA_LIBRARIES ${T_NAME})
  endif()
  set_property(GLOBAL PROPERTY TAVRIK_DEPS_${T_NAME} "${tavrik_deps}")
  set_property(GLOBAL PROPERTY TAVRIK_PUBLIC_PACKAGES_${T_NAME} "${public_packages}")
  set_property(GLOBAL PROPERTY TAVRIK_PRIVATE_PACKAGES_${T_NAME} "${private_packages}")
  if(TAVRIK_INSTALL)
    tavrik_install_library(${T_NAME} "${T_HDRS}")
  endif()
endfunction()

# The dependency names (tavrik_find_dependency) of the linked third-party
# targets that a consumer's link needs.
function(_tavrik_packages_of out)
  set(names "")
  foreach(dep ${ARGN})
    if(dep IN_LIST TAVRIK_HEADER_ONLY_DEPS)
      continue()
    elseif(dep MATCHES "^fmt::")
      list(APPEND names fmt)
    elseif(dep MATCHES "^tavrik_deps::(.+)$")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

# tavrik_note_unbuilt_library(remote "why") records a library that this
# build leaves out, so that asking the package for it says why.
function(tavrik_note_unbuilt_library name why)
  message(STATUS "tavrik::${name} not built: ${why}")
  set_property(GLOBAL APPEND PROPERTY TAVRIK_UNBUILT_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TAVRIK_UNBUILT_WHY_${name} "${why}")
endfunction()

# tavrik::tavrik: every library of the build except those marked
# NOT_IN_UMBRELLA. Called once all libraries are defined.
function(tavrik_add_umbrella)
  get_property(members GLOBAL PROPERTY TAVRIK_UMBRELLA_LIBRARIES)
  add_library(tavrik_umbrella INTERFACE)
  foreach(name ${members})
    target_link_libraries(tavrik_umbrella INTERFACE tavrik::${name})
  endforeach()
  set_target_properties(tavrik_umbrella PROPERTIES EXPORT_NAME tavrik)
  add_library(tavrik::tavrik ALIAS tavrik_umbrella)
endfunction()

# tavrik_cc_test(NAME flags SRCS a_test.cc DEPS tavrik::flags [THREADS])
# builds the GoogleTest program tavrik_<NAME>_test and registers each case
# with CTest. THREADS marks the programs of code that starts threads: their
# cases carry the CTest label "threads" (ctest -L threads) and the target
# tavrik_thread_tests builds just those programs, for the ThreadSanitizer run.
function(tavrik_cc_test)
  if(NOT TAVRIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "THREADS" "NAME" "SRCS;DEPS" ${ARGN})
  set(target tavrik_${T_NAME}_test)
  add_executable(${target} ${T_SRCS})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${TAVRIK_WARNINGS})
  set(labels "")
  if(T_THREADS)
    set(labels LABELS threads)
    set_property(GLOBAL APPEND PROPERTY TAVRIK_THREAD_TESTS ${target})
  endif()
  # Every case ends within seconds; the timeout turns a hang (a peer that
  # never answers, a lost wake-up) into a failure instead of a stalled run.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TAVRIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               TIMEOUT 180 ${labels})
endfunction()

# The target tavrik_thread_tests: every test program marked THREADS.
# Called once all tests are defined.
function(tavrik_add_thread_tests)
  get_property(targets GLOBAL PROPERTY TAVRIK_THREAD_TESTS)
  add_custom_target(tavrik_thread_tests)
  if(targets)
    add_dependencies(tavrik_thread_tests ${targets})
  endif()
endfunction()
