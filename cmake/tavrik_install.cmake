# Installation: libraries, headers (same include paths as in the repository),
# the CMake package (find_package(tavrik CONFIG), one component per library)
# and one pkg-config file per library. Everything here belongs to the install
# component "development"; the program, its manual page and its completions
# belong to "program".
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAVRIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavrik)

# Called by tavrik_cc_library for every installed library: each one has an
# export set of its own, so that the package loads only the components asked
# for and finds only the third-party packages those need.
function(tavrik_install_library name headers)
  set(target tavrik_${name})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${target} EXPORT tavrik-${name}-targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
                  NAMELINK_COMPONENT development)
  install(EXPORT tavrik-${name}-targets NAMESPACE tavrik:: DESTINATION ${TAVRIK_CMAKE_DIR}
          COMPONENT development)
  # Each header keeps its folder below the library (internal/x.h stays
  # internal/x.h), so installed includes read as they do in the repository.
  foreach(header ${headers})
    get_filename_component(sub ${header} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${rel}/${sub}
            COMPONENT development)
  endforeach()
endfunction()

# Writes the package files; called once at the end of the top-level list file,
# when every library is known.
function(tavrik_install_package)
  get_property(libs GLOBAL PROPERTY TAVRIK_LIBRARIES)
  get_property(umbrella GLOBAL PROPERTY TAVRIK_UMBRELLA_LIBRARIES)
  get_property(unbuilt GLOBAL PROPERTY TAVRIK_UNBUILT_LIBRARIES)
  set(shared OFF)
  if(BUILD_SHARED_LIBS)
    set(shared ON)
  endif()

  install(TARGETS tavrik_umbrella EXPORT tavrik-tavrik-targets COMPONENT development)
  install(EXPORT tavrik-tavrik-targets NAMESPACE tavrik:: DESTINATION ${TAVRIK_CMAKE_DIR}
          COMPONENT development)

  # The facts the config file works from, one set() per line.
  set(facts "set(_tavrik_libraries ${libs})\n")
  string(APPEND facts "set(_tavrik_umbrella ${umbrella})\n")
  string(APPEND facts "set(_tavrik_shared ${shared})\n")
  foreach(name ${libs})
    get_property(deps GLOBAL PROPERTY TAVRIK_DEPS_${name})
    _tavrik_link_packages(packages ${name})
    string(APPEND facts "set(_tavrik_deps_${name} ${deps})\n")
    string(APPEND facts "set(_tavrik_packages_${name} ${packages})\n")
  endforeach()
  foreach(name ${unbuilt})
    get_property(why GLOBAL PROPERTY TAVRIK_UNBUILT_WHY_${name})
    string(APPEND facts "set(_tavrik_unbuilt_${name} [==[${why}]==])\n")
  endforeach()
  set(TAVRIK_PACKAGE_FACTS "${facts}")
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavrikConfig.cmake.in
    ${PROJECT_BINARY_DIR}/tavrikConfig.cmake INSTALL_DESTINATION ${TAVRIK_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavrikConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/tavrikConfig.cmake
                ${PROJECT_BINARY_DIR}/tavrikConfigVersion.cmake
                ${PROJECT_SOURCE_DIR}/cmake/tavrik_dependencies.cmake
          DESTINATION ${TAVRIK_CMAKE_DIR} COMPONENT development)

  # pkg-config: tavrik-<name>.pc. The prefix is found from the file's own
  # folder, so the files stay right wherever the tree is installed
  # (cmake --install --prefix, the Debian package).
  file(RELATIVE_PATH pc_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  foreach(name ${libs})
    _tavrik_write_pc_file(${name} "\${pcfiledir}/${pc_to_prefix}" ${shared})
  endforeach()
endfunction()

# The third-party dependencies a consumer's link of <name> needs: the public
# ones, and for a static library the private ones too.
function(_tavrik_link_packages out name)
  get_property(packages GLOBAL PROPERTY TAVRIK_PUBLIC_PACKAGES_${name})
  if(NOT BUILD_SHARED_LIBS)
    get_property(private GLOBAL PROPERTY TAVRIK_PRIVATE_PACKAGES_${name})
    list(APPEND packages ${private})
  endif()
  list(REMOVE_DUPLICATES packages)
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

# One pkg-config file. A static library lists everything its link needs in
# Requires and Libs, since plain `pkg-config --libs` leaves the .private
# fields out; a shared library keeps its own dependencies in the .private
# fields. fmt is used header-only, so it gives include flags and no library.
function(_tavrik_write_pc_file name prefix shared)
  get_property(deps GLOBAL PROPERTY TAVRIK_DEPS_${name})
  get_property(public GLOBAL PROPERTY TAVRIK_PUBLIC_PACKAGES_${name})
  get_property(private GLOBAL PROPERTY TAVRIK_PRIVATE_PACKAGES_${name})
  set(requires "")
  foreach(dep ${deps})
    list(APPEND requires tavrik-${dep})
  endforeach()
  set(requires_private "")
  foreach(package ${public} ${private})
    if(package STREQUAL "fmt" OR (shared AND package IN_LIST private))
      list(APPEND requires_private ${TAVRIK_PKGCONFIG_${package}})
    else()
      list(APPEND requires ${TAVRIK_PKGCONFIG_${package}})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES requires)
  list(REMOVE_DUPLICATES requires_private)
  list(JOIN requires " " requires)
  list(JOIN requires_private " " requires_private)
  # Only tavrik-base sets the language and fmt's form; every other file
  # requires it.
  set(cflags "-I\${includedir}")
  if(name STREQUAL "base")
    string(APPEND cflags " -std=c++20 -DFMT_HEADER_ONLY=1")
  endif()
  set(pc ${PROJECT_BINARY_DIR}/pkgconfig/tavrik-${name}.pc)
  file(WRITE ${pc}
"prefix=${prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: tavrik-${name}
Description: tavrik ${name} library
Version: ${PROJECT_VERSION}
Requires: ${requires}
Requires.private: ${requires_private}
Libs: -L\${libdir} -ltavrik_${name}
Cflags: ${cflags}
")
  install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
endfunction()
