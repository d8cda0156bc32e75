# Debian packages: `cpack -G DEB` in a Release build tree (or scripts/package)
# makes two packages, from the two install components:
#   tavrik         the program, its manual page and its shell completions
#                  (install component "program"); it recommends
#                  libtavrik-dev, which the C++ projects it writes build on
#   libtavrik-dev  headers, libraries, the CMake package and the pkg-config
#                  files (install component "development"), depending on the
#                  -dev package of everything its headers and links need
# Both install under /usr, the libraries in the multiarch folder.

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program development)
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VENDOR "The tavrik developers")
# The Maintainer field; a packager sets an address that reaches them.
set(TAVRIK_PACKAGE_CONTACT "The tavrik developers <tavrik@example.org>" CACHE STRING
    "Maintainer of the Debian packages")
set(CPACK_PACKAGE_CONTACT "${TAVRIK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME tavrik)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION devel)
# The program's run-time needs, from the shared libraries it loads (none
# when it is linked statically).
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS libtavrik-dev)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "golang-go, bash-completion, zsh")
set(CPACK_COMPONENT_PROGRAM_DESCRIPTION
"generator of Go and C++ command-line applications
tavrik creates new command-line applications (tavrik init) and adds
commands to them (tavrik add), writing license, main, root-command and
command files from templates.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libtavrik-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# Every -dev package that a consumer's compile and link need: those of the
# third-party libraries the installed targets link.
set(dev_depends "")
get_property(tavrik_libraries GLOBAL PROPERTY TAVRIK_LIBRARIES)
foreach(name ${tavrik_libraries})
  _tavrik_link_packages(packages ${name})
  foreach(package ${packages})
    list(APPEND dev_depends "${TAVRIK_DEBIAN_${package}}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES dev_depends)
list(JOIN dev_depends ", " dev_depends)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${dev_depends}")
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SUGGESTS "cmake, pkg-config")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
"C++20 libraries for command-line programs (development files)
A command framework (command trees, persistent and local flags, hooks,
help and usage text, suggestions, shell completion), a POSIX/GNU flag
library with typed values, the Pellan configuration registry (flags,
environment, configuration files, remote stores and defaults), typed
value conversion, leveled logging and a file-system abstraction.
.
This package holds the headers, the libraries, a CMake package
(find_package(tavrik CONFIG)) and pkg-config files (tavrik-<library>).")

# Debian's documentation files of each package: the copyright notice and
# the changelog, dated from SOURCE_DATE_EPOCH when it is set.
string(TIMESTAMP tavrik_package_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(package tavrik libtavrik-dev)
  set(doc_dir ${PROJECT_BINARY_DIR}/package/${package})
  file(WRITE ${doc_dir}/changelog
"${package} (${PROJECT_VERSION}) unstable; urgency=medium

  * Version ${PROJECT_VERSION}.

 -- ${CPACK_PACKAGE_CONTACT}  ${tavrik_package_date}
")
  file(REMOVE ${doc_dir}/changelog.gz)
  execute_process(COMMAND gzip -9 -n ${doc_dir}/changelog)
  set(component program)
  if(package STREQUAL "libtavrik-dev")
    set(component development)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${doc_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component}
          EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

include(CPack)
