# Warnings as errors and plain IEEE double arithmetic on the project's own targets.
# No fused multiply-add and no x87 extended precision: the tree's coordinates must
# print the same digits on every build.
function(vt_strict target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /utf-8 /fp:precise)
  else()
    target_compile_options(${target} PRIVATE
      -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
      -Wold-style-cast -Wnon-virtual-dtor -Wimplicit-fallthrough -Werror
      -ffp-contract=off)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "i686|i386|x86$")
      target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse)
    endif()
  endif()
  if(WIN32)
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
  endif()
endfunction()

# A module library made of every .cpp in its folder, with the strict flags.
function(vt_module name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${name} STATIC ${srcs})
  # Consumers include "MyFunc/MyFunc.h" and "JwwGaibu/JwwGaibu.h" in the tree and once
  # installed alike.
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                            $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # The headers need C++17 (string_view, filesystem); the module itself builds as C++20.
  target_compile_features(${name} PUBLIC cxx_std_17)
  vt_strict(${name})
endfunction()
