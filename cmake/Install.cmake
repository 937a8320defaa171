# `cmake --install` gives other tools of the host the exchange-file module: the headers
# of MyFunc and JwwGaibu, their static libraries and a package config, so that a tool
# does find_package(JwwGaibu) and links JwwGaibu::JwwGaibu. The toolkit, the dialog and
# the tests stay out of the package.
include(CMakePackageConfigHelpers)

# The public headers and what they include; the modules' other headers are their own
# insides (the consumer builds of the test command fail if one of these misses one).
set(vt_public_headers MyFunc/MyFunc.h JwwGaibu/JwwGaibu.h JwwGaibu/JwwList.h)
foreach(header IN LISTS vt_public_headers)
  get_filename_component(module ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${module})
endforeach()

install(TARGETS MyFunc JwwGaibu EXPORT JwwGaibuTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(vt_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/JwwGaibu)
install(EXPORT JwwGaibuTargets NAMESPACE JwwGaibu:: DESTINATION ${vt_package_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/JwwGaibuConfig.cmake.in
  ${PROJECT_BINARY_DIR}/JwwGaibuConfig.cmake INSTALL_DESTINATION ${vt_package_dir})
# The module's names and records are its interface: a new major version may change them.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/JwwGaibuConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/JwwGaibuConfig.cmake
              ${PROJECT_BINARY_DIR}/JwwGaibuConfigVersion.cmake
        DESTINATION ${vt_package_dir})
