# tolmira_precompile_headers()
# Run once at the end of the top CMakeLists.txt, when every target exists.
# Gives every library and test program precompiled headers: the standard
# library and fmt; Qt Widgets for the code that uses Qt; GoogleTest for the
# tests and their support. Parsing those headers was most of the time a file
# took to compile.
#
# A precompiled header serves only code compiled as it was: GCC refuses it
# when a macro it was made with is missing or -fPIC differs, and it silently
# keeps the visibility it was made with. So the headers are precompiled once
# per family of compile flags, each in a target of its own that has only the
# flags its family shares (tolmira_pch_<family>), and every target of the
# family reuses them:
#   std, std_hidden   libraries without Qt, with default or hidden visibility
#   qt, qt_hidden     libraries that use Qt Widgets, likewise
#   test, test_qt     test programs and the libraries that link GoogleTest,
#                     without Qt and with it
# Macros a target defines beyond those of its family (its own, *_EXPORTS)
# do not matter; every target of a family is given fmt's (FMT_SHARED), since
# fmt's headers are in every one of its files. Programs (one or two files
# each) and fuzz programs go without.
#
# Only GCC's builds (the dev, asan and release presets) precompile headers;
# Clang's fuzz build is left as it is. ccache caches the files that use
# them only with the sloppiness that scripts/build.sh sets.

set(tolmira_pch_headers_std
  <algorithm> <array> <atomic> <chrono> <condition_variable> <cstddef> <cstdint> <cstring>
  <filesystem> <fstream> <functional> <limits> <list> <map> <memory> <mutex> <optional> <set>
  <span> <stdexcept> <string> <string_view> <system_error> <thread> <tuple> <utility> <variant>
  <vector>
  <fmt/printf.h>)
# The Qt classes most of the console's files use; all of Qt Widgets costs
# each file more to load than it saves.
set(tolmira_pch_headers_qt
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFormLayout> <QGroupBox> <QHBoxLayout>
  <QLabel> <QLineEdit> <QPushButton> <QRadioButton> <QString> <QTimer> <QTreeWidget>
  <QVBoxLayout> <QWidget>)
set(tolmira_pch_headers_test
  <gmock/gmock.h> <gtest/gtest.h>)

# Makes the target that holds the precompiled headers of one family.
function(_tolmira_pch_family family)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pch/${family}.cpp
       CONTENT "// The target that holds the precompiled headers of the ${family} family.\n")
  add_library(tolmira_pch_${family} OBJECT EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/pch/${family}.cpp)
  set_target_properties(tolmira_pch_${family} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(tolmira_pch_${family} PRIVATE fmt::fmt)
  set(headers ${tolmira_pch_headers_std})
  if(family MATCHES "^test")
    target_link_libraries(tolmira_pch_${family} PRIVATE GTest::gmock GTest::gtest)
    list(APPEND headers ${tolmira_pch_headers_test})
  endif()
  if(family MATCHES "qt")
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    target_link_libraries(tolmira_pch_${family} PRIVATE Qt6::Widgets)
    list(APPEND headers ${tolmira_pch_headers_qt})
  endif()
  if(family MATCHES "_hidden$")
    set_target_properties(tolmira_pch_${family} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  target_precompile_headers(tolmira_pch_${family} PRIVATE ${headers})
endfunction()

# Sets out to TRUE for each of the imported targets (given by name, as
# Qt6::Widgets) that target reaches through what it links and the usage
# requirements of our libraries it links, to FALSE for the others.
function(_tolmira_reaches target)
  set(wanted ${ARGN})
  foreach(name IN LISTS wanted)
    string(MAKE_C_IDENTIFIER ${name} variable)
    set(${variable} FALSE PARENT_SCOPE)
  endforeach()
  set(pending ${target})
  set(seen)
  set(property LINK_LIBRARIES)
  while(pending)
    list(POP_FRONT pending current)
    get_target_property(items ${current} ${property})
    set(property INTERFACE_LINK_LIBRARIES)
    foreach(item IN LISTS items)
      if(item IN_LIST wanted)
        string(MAKE_C_IDENTIFIER ${item} variable)
        set(${variable} TRUE PARENT_SCOPE)
      endif()
      _tolmira_own_target("${item}" own)
      if(own AND NOT own IN_LIST seen)
        list(APPEND seen ${own})
        list(APPEND pending ${own})
      endif()
    endforeach()
  endwhile()
endfunction()

# The family of target's compile flags, or "" for a target that goes without.
function(_tolmira_pch_family_of target out)
  set(${out} "" PARENT_SCOPE)
  get_target_property(type ${target} TYPE)
  get_target_property(role ${target} TOLMIRA_ROLE)
  if(NOT (type MATCHES "^(STATIC|SHARED|MODULE|OBJECT)_LIBRARY$" OR role STREQUAL "test")
     OR role STREQUAL "fuzz" OR target MATCHES "^tolmira_pch_")
    return()
  endif()
  _tolmira_reaches(${target} Qt6::Widgets GTest::gtest GTest::gmock)
  if(role STREQUAL "test" OR GTest__gtest OR GTest__gmock)
    set(family test)
    if(Qt6__Widgets)
      set(family test_qt)
    endif()
  else()
    set(family std)
    if(Qt6__Widgets)
      set(family qt)
    endif()
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility STREQUAL "hidden")
      string(APPEND family _hidden)
    endif()
  endif()
  set(${out} ${family} PARENT_SCOPE)
endfunction()

function(tolmira_precompile_headers)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _tolmira_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(families)
  foreach(target IN LISTS targets)
    _tolmira_pch_family_of(${target} family)
    if(NOT family)
      continue()
    endif()
    if(NOT family IN_LIST families)
      _tolmira_pch_family(${family})
      list(APPEND families ${family})
    endif()
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:fmt::fmt,INTERFACE_COMPILE_DEFINITIONS>)
    target_precompile_headers(${target} REUSE_FROM tolmira_pch_${family})
  endforeach()
endfunction()
