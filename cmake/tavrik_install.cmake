# Installation: libraries, headers (same include paths as in the repository),
# the CMake package (find_package(tavrik CONFIG)) and one pkg-config file per
# library.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TAVRIK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tavrik)

# Called by tavrik_cc_library for every installed library.
function(tavrik_install_library name headers deps)
  set(target tavrik_${name})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${target} EXPORT tavrikTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # Each header keeps its folder below the library (internal/x.h stays
  # internal/x.h), so installed includes read as they do in the repository.
  foreach(header ${headers})
    get_filename_component(sub ${header} DIRECTORY)
    install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${rel}/${sub})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TAVRIK_INSTALLED_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY TAVRIK_DEPS_${name} "${deps}")
endfunction()

# Writes the package files; called once at the end of the top-level list file.
function(tavrik_install_package)
  install(EXPORT tavrikTargets NAMESPACE tavrik:: DESTINATION ${TAVRIK_CMAKE_DIR}
          FILE tavrikTargets.cmake)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tavrikConfig.cmake.in
    ${PROJECT_BINARY_DIR}/tavrikConfig.cmake INSTALL_DESTINATION ${TAVRIK_CMAKE_DIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/tavrikConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/tavrikConfig.cmake
                ${PROJECT_BINARY_DIR}/tavrikConfigVersion.cmake
                ${PROJECT_SOURCE_DIR}/cmake/tavrik_dependencies.cmake
          DESTINATION ${TAVRIK_CMAKE_DIR})

  # pkg-config: tavrik-<name>.pc, requiring the tavrik libraries it uses.
  get_property(libs GLOBAL PROPERTY TAVRIK_INSTALLED_LIBRARIES)
  # The prefix is found from the .pc file's own folder, so the files stay right
  # wherever the tree is installed (cmake --install --prefix, the package).
  file(RELATIVE_PATH pc_to_prefix /p/${CMAKE_INSTALL_LIBDIR}/pkgconfig /p)
  string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
  set(pc_prefix "\${pcfiledir}/${pc_to_prefix}")
  foreach(name ${libs})
    get_property(deps GLOBAL PROPERTY TAVRIK_DEPS_${name})
    set(requires "")
    foreach(dep ${deps})
      if(dep MATCHES "^tavrik::(.+)$")
        string(APPEND requires " tavrik-${CMAKE_MATCH_1}")
      endif()
    endforeach()
    set(extra_libs "")
    if(name STREQUAL "base")
      set(extra_libs " -lutf8proc")
    endif()
    if(name STREQUAL "formats")
      set(extra_libs " -lyaml-cpp -lyaml")
    endif()
    set(pc ${PROJECT_BINARY_DIR}/pkgconfig/tavrik-${name}.pc)
    file(WRITE ${pc}
"prefix=${pc_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}

Name: tavrik-${name}
Description: tavrik ${name} library
Version: ${PROJECT_VERSION}
Requires:${requires}
Libs: -L\${libdir} -ltavrik_${name}${extra_libs}
Cflags: -I\${includedir} -std=c++20 -DFMT_HEADER_ONLY=1
")
    install(FILES ${pc} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endforeach()
endfunction()
