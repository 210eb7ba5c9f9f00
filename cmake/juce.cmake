# JUCE's core, events and graphics modules from Debian's module sources, built once per build tree
# as a static library. Its own warnings are silenced; its headers are SYSTEM so ours stay clean.
set(JUCE_MODULES_DIR /usr/share/juce/modules CACHE PATH "JUCE module sources")
if(NOT EXISTS ${JUCE_MODULES_DIR}/juce_core/juce_core.cpp)
  message(FATAL_ERROR "JUCE module sources not found in ${JUCE_MODULES_DIR} (package juce-modules-source-data)")
endif()

find_package(Threads REQUIRED)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
# minizip (zlib's contrib, Debian's libminizip-dev) lays out the zip archives the XLSX writer makes.
find_path(MINIZIP_INCLUDE_DIR minizip/zip.h REQUIRED)
find_library(MINIZIP_LIBRARY NAMES minizip REQUIRED)
add_library(minizip::minizip UNKNOWN IMPORTED)
set_target_properties(minizip::minizip PROPERTIES IMPORTED_LOCATION ${MINIZIP_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${MINIZIP_INCLUDE_DIR} INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# A short run (eval =1+2) spent most of its time in the dynamic loader, binding the symbols of FreeType,
# libpng, libjpeg, brotli, zlib and the C++ runtime: the program links Debian's static archives of them
# instead (the C++ runtime only into the program itself, see CMakeLists.txt). The sanitizer builds keep
# the shared ones, as the sanitizers' own runtime must see the C++ runtime's allocations.
option(BRIVANE_STATIC_DEPS "Link FreeType, libpng, libjpeg, zlib and the C++ runtime statically" ON)
if(BRIVANE_STATIC_DEPS AND NOT BRIVANE_SANITIZE)
  function(brivane_static_archive target archive)
    find_library(BRIVANE_STATIC_${archive} NAMES lib${archive}.a)
    if(NOT BRIVANE_STATIC_${archive})
      message(FATAL_ERROR "lib${archive}.a not found (BRIVANE_STATIC_DEPS=OFF links the shared library)")
    endif()
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${BRIVANE_STATIC_${archive}}
      IMPORTED_LOCATION_RELEASE ${BRIVANE_STATIC_${archive}} IMPORTED_LOCATION_DEBUG ${BRIVANE_STATIC_${archive}})
  endfunction()
  brivane_static_archive(ZLIB::ZLIB z)
  brivane_static_archive(minizip::minizip minizip)
  brivane_static_archive(PNG::PNG png16)
  brivane_static_archive(JPEG::JPEG jpeg)
  brivane_static_archive(Freetype::Freetype freetype)
  find_library(BRIVANE_STATIC_brotlidec NAMES libbrotlidec.a REQUIRED)
  find_library(BRIVANE_STATIC_brotlicommon NAMES libbrotlicommon.a REQUIRED)
  set_property(TARGET Freetype::Freetype APPEND PROPERTY INTERFACE_LINK_LIBRARIES
    ${BRIVANE_STATIC_brotlidec} ${BRIVANE_STATIC_brotlicommon} PNG::PNG ZLIB::ZLIB m)
endif()

add_library(juce STATIC
  ${JUCE_MODULES_DIR}/juce_core/juce_core.cpp
  ${JUCE_MODULES_DIR}/juce_events/juce_events.cpp
  ${JUCE_MODULES_DIR}/juce_graphics/juce_graphics.cpp)
target_include_directories(juce SYSTEM PUBLIC ${JUCE_MODULES_DIR})
target_compile_definitions(juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_USE_CURL=0
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_MODAL_LOOPS_PERMITTED=1)
target_compile_options(juce PRIVATE -w)
target_link_libraries(juce PRIVATE Freetype::Freetype PNG::PNG JPEG::JPEG ZLIB::ZLIB PUBLIC Threads::Threads)
