# `cmake --install` gives other tools of the host the exchange-file module: the headers
# of MyFunc and JwwGaibu, their static libraries and a package config, so that a tool
# does find_package(JwwGaibu) and links JwwGaibu::JwwGaibu. The toolkit, the dialog and
# the tests stay out of the package. A package built with one of the repository's
# mingw toolchains carries that toolchain, so a tool is built for Windows from the
# prefix alone.
include(CMakePackageConfigHelpers)

set(vt_package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/JwwGaibu)

# The target the libraries are built for. A static library of one target does not link
# into a program of another (a Windows build installed over the native one fails with
# undefined references), so each target has a prefix of its own: the version file
# refuses a package of another target, and the install refuses to overwrite one.
if(MSVC)
  set(vt_package_abi msvc)
else()
  set(vt_package_abi gnu)
endif()
set(VT_PACKAGE_TARGET "${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR} ${vt_package_abi}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/InstallGuard.cmake.in
               ${PROJECT_BINARY_DIR}/JwwGaibuInstallGuard.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/JwwGaibuInstallGuard.cmake)

# The public headers and what they include; the modules' other headers are their own
# insides (the consumer builds of the test command fail if one of these misses one).
set(vt_public_headers MyFunc/MyFunc.h JwwGaibu/JwwGaibu.h JwwGaibu/JwwList.h)
foreach(header IN LISTS vt_public_headers)
  get_filename_component(module ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${module})
endforeach()

install(TARGETS MyFunc JwwGaibu EXPORT JwwGaibuTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

install(EXPORT JwwGaibuTargets NAMESPACE JwwGaibu:: DESTINATION ${vt_package_dir})

# The C interface, its own target JwwGaibu::jwwgaibu: the shared library (the DLL in
# bin/, its import library and .def in lib/ for Windows), and jwwgaibu.h, which a C
# program includes as "jwwgaibu.h".
install(TARGETS jwwgaibu EXPORT JwwGaibuCTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Unspecified
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/capi/jwwgaibu.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(MINGW)  # MSVC's own build makes its import library itself
  install(FILES ${PROJECT_BINARY_DIR}/capi/jwwgaibu.def DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(EXPORT JwwGaibuCTargets NAMESPACE JwwGaibu:: DESTINATION ${vt_package_dir})
# The C# declarations and wrapper, which a C# or VB.NET project adds as a source file.
install(FILES ${PROJECT_SOURCE_DIR}/csharp/JwwGaibu.cs DESTINATION ${CMAKE_INSTALL_DATADIR}/JwwGaibu)
# The pages a tool author reads, with the sample host file they refer to.
install(FILES ${PROJECT_SOURCE_DIR}/docs/library.md ${PROJECT_SOURCE_DIR}/docs/exchange-file.md
              ${PROJECT_SOURCE_DIR}/docs/reference.md ${PROJECT_SOURCE_DIR}/docs/other-languages.md
              ${PROJECT_SOURCE_DIR}/docs/sample-host-file.txt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/JwwGaibu)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/JwwGaibuConfig.cmake.in
  ${PROJECT_BINARY_DIR}/JwwGaibuConfig.cmake INSTALL_DESTINATION ${vt_package_dir})
# The module's names and records are its interface: a new major version may change them.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/JwwGaibuConfigVersion-basic.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
file(READ ${PROJECT_BINARY_DIR}/JwwGaibuConfigVersion-basic.cmake vt_version_basic)
file(READ ${CMAKE_CURRENT_LIST_DIR}/JwwGaibuTarget.cmake.in vt_version_target)
string(CONFIGURE "${vt_version_target}" vt_version_target @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/JwwGaibuConfigVersion.cmake
  CONTENT "${vt_version_basic}\n${vt_version_target}")
install(FILES ${PROJECT_BINARY_DIR}/JwwGaibuConfig.cmake
              ${PROJECT_BINARY_DIR}/JwwGaibuConfigVersion.cmake
        DESTINATION ${vt_package_dir})

# A whole file as the host writes it, every command and element form in it: what a tool
# author reads before writing a reader's test.
install(FILES ${PROJECT_SOURCE_DIR}/docs/sample-host-file.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/JwwGaibu)

if(VT_MINGW_PREFIX)
  install(FILES ${CMAKE_TOOLCHAIN_FILE} ${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake
          DESTINATION ${CMAKE_INSTALL_DATADIR}/JwwGaibu)
endif()
