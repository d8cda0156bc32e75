# Helpers that every library folder uses, so each CMakeLists.txt reads the same.

set(TAVRIK_WARNINGS -Wall -Wextra -Wpedantic)
if(TAVRIK_WERROR)
  list(APPEND TAVRIK_WARNINGS -Werror)
endif()

# tavrik_cc_library(NAME flags SRCS a.cc HDRS a.h DEPS tavrik::base PRIVATE_DEPS x)
# creates the target tavrik_<NAME> with the alias tavrik::<NAME>. Unless marked
# INTERNAL, the library and its headers are installed and exported.
function(tavrik_cc_library)
  cmake_parse_arguments(T "INTERNAL" "NAME" "SRCS;HDRS;DEPS;PRIVATE_DEPS" ${ARGN})
  set(target tavrik_${T_NAME})
  if(T_SRCS)
    add_library(${target} ${T_SRCS} ${T_HDRS})
    target_include_directories(${target} PUBLIC
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include>)
    target_link_libraries(${target} PUBLIC ${T_DEPS} PRIVATE ${T_PRIVATE_DEPS})
    target_compile_options(${target} PRIVATE ${TAVRIK_WARNINGS})
  else()
    add_library(${target} INTERFACE ${T_HDRS})
    target_include_directories(${target} INTERFACE
      $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:include>)
    target_link_libraries(${target} INTERFACE ${T_DEPS})
  endif()
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${T_NAME})
  add_library(tavrik::${T_NAME} ALIAS ${target})
  if(NOT T_INTERNAL AND TAVRIK_INSTALL)
    tavrik_install_library(${T_NAME} "${T_HDRS}" "${T_DEPS}")
  endif()
endfunction()

# tavrik_cc_test(NAME flags SRCS a_test.cc DEPS tavrik::flags) builds the
# GoogleTest program tavrik_<NAME>_test and registers each case with CTest.
function(tavrik_cc_test)
  if(NOT TAVRIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SRCS;DEPS" ${ARGN})
  set(target tavrik_${T_NAME}_test)
  add_executable(${target} ${T_SRCS})
  target_link_libraries(${target} PRIVATE ${T_DEPS} GTest::gmock GTest::gtest_main)
  target_compile_options(${target} PRIVATE ${TAVRIK_WARNINGS})
  # Every case ends within seconds; the timeout turns a hang (a peer that
  # never answers, a lost wake-up) into a failure instead of a stalled run.
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "TAVRIK_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
               TIMEOUT 180)
endfunction()
