# Debian package of tavrik: `cpack -G DEB` in a Release build tree gives
# tavrik_<version>_<arch>.deb with everything `cmake --install` puts under the
# prefix: the tavrik program, its manual page and shell completions, the
# libraries with their headers, the CMake package and the pkg-config files.
# The package installs under /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavrik)
set(CPACK_PACKAGE_VENDOR "The tavrik developers")
set(CPACK_PACKAGE_CONTACT "The tavrik developers <tavrik@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Generator of Go command-line applications, and its C++20 libraries")
set(CPACK_PACKAGE_DESCRIPTION
    "tavrik creates new command-line applications written in Go (tavrik init)
and adds commands to them (tavrik add). The package also holds the C++20
libraries tavrik is built on, for use in C++ programs: a command framework,
a POSIX/GNU flag library, the Pellan configuration registry, typed value
conversion, leveled logging and a file-system abstraction, with their
headers, a CMake package (find_package(tavrik CONFIG)) and pkg-config files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The run-time dependencies of the program come from its shared libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Building C++ programs against the libraries needs the headers of their
# dependencies; the program itself runs without them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libfmt-dev (>= 9), libutf8proc-dev, libyaml-cpp-dev, libyaml-dev, nlohmann-json3-dev, libtomlplusplus-dev")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "golang-go, bash-completion, zsh")

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")

include(CPack)
