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
