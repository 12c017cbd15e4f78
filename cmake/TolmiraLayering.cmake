# tolmira_check_layering()
# Run once at the end of the top CMakeLists.txt, when every target exists.
# Fails configuration when a target breaks the direction of dependencies:
#  - a target defined under platform/ links one of our targets defined
#    outside platform/ (imported and system libraries are fine; the tests and
#    fuzz targets of platform/ may also link the test support of testing/);
#  - a product target (in platform/ or above it) links test support, wherever
#    it lives: a target defined under testing/, or one built only from tests/
#    or testing/ folders (such as a component's tests/support). Test programs, test
#    support, fuzz targets and what lives under testing/ or bench/ are not
#    products;
#  - a source file of the console includes a folder of the console on a
#    floor above its own (the floors below, console/README.md draws them).
#    Its tests/ and fuzz/ folders are exempt: a test program may drive the
#    floors above the one it tests.

# The console's floors, bottom first. A folder includes only itself and the
# folders of the floors below it; the folders of a floor joined by "+" (the
# scope and the result pane) also include each other.
set(TOLMIRA_CONSOLE_FLOORS
  util app controls tree "scope+result" "dialogs sync" "packages distribution dbsetup defaults wizards" commands
  module)

# Every target defined in dir and below it.
function(_tolmira_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _tolmira_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The folder that defines target, relative to the source tree.
function(_tolmira_target_folder target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${dir})
  set(${out} ${folder} PARENT_SCOPE)
endfunction()

# platform, testing, bench or product, by the folder that defines target.
function(_tolmira_target_area target out)
  _tolmira_target_folder(${target} folder)
  set(area product)
  foreach(candidate platform testing bench)
    if(folder MATCHES "^${candidate}(/|$)")
      set(area ${candidate})
    endif()
  endforeach()
  set(${out} ${area} PARENT_SCOPE)
endfunction()

# True for test programs, fuzz targets and test support: the code that only
# the tests build.
function(_tolmira_is_test_code target out)
  get_target_property(role ${target} TOLMIRA_ROLE)
  if(role STREQUAL "test" OR role STREQUAL "fuzz")
    set(${out} TRUE PARENT_SCOPE)
    return()
  endif()
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(plain 0)
  set(test_only TRUE)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    math(EXPR plain "${plain} + 1")
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} OUTPUT_VARIABLE file)
    if(NOT file MATCHES "/(tests|testing)/")
      set(test_only FALSE)
    endif()
  endforeach()
  if(plain EQUAL 0)
    set(test_only FALSE)
  endif()
  set(${out} ${test_only} PARENT_SCOPE)
endfunction()

# The target that item (an entry of a link list) names when it is one of our
# own, not imported, with an alias resolved; "" otherwise.
function(_tolmira_own_target item out)
  set(${out} "" PARENT_SCOPE)
  if(NOT TARGET "${item}")
    return()
  endif()
  get_target_property(aliased ${item} ALIASED_TARGET)
  if(aliased)
    set(item ${aliased})
  endif()
  get_target_property(imported ${item} IMPORTED)
  if(NOT imported)
    set(${out} ${item} PARENT_SCOPE)
  endif()
endfunction()

# Our own (not imported) targets that target links, directly.
function(_tolmira_linked_targets target out)
  set(linked)
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(items ${target} ${property})
    foreach(item IN LISTS items)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
      _tolmira_own_target("${item}" own)
      if(own)
        list(APPEND linked ${own})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES linked)
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

# The floor (its index in TOLMIRA_CONSOLE_FLOORS) of a console folder, and
# whether its floor is joined; floor -1 for a folder the floors do not name.
function(_tolmira_console_floor folder out_floor out_joined)
  set(${out_floor} -1 PARENT_SCOPE)
  set(${out_joined} FALSE PARENT_SCOPE)
  set(index 0)
  foreach(floor IN LISTS TOLMIRA_CONSOLE_FLOORS)
    string(REGEX REPLACE "[ +]" ";" folders "${floor}")
    if(folder IN_LIST folders)
      set(${out_floor} ${index} PARENT_SCOPE)
      if(floor MATCHES "\\+")
        set(${out_joined} TRUE PARENT_SCOPE)
      endif()
      return()
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# Every include of a console folder above the including file's floor, as
# fault lines appended to the list named out.
function(_tolmira_check_console_floors out)
  set(faults ${${out}})
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/console/*.cpp ${CMAKE_SOURCE_DIR}/console/*.h)
  foreach(source IN LISTS sources)
    if(source MATCHES "/(tests|fuzz)/")
      continue()
    endif()
    string(REGEX MATCH "^console/([^/]+)/" ignored "${source}")
    set(folder "${CMAKE_MATCH_1}")
    if(folder STREQUAL "")
      continue()
    endif()
    _tolmira_console_floor(${folder} floor joined)
    if(floor EQUAL -1)
      list(APPEND faults "  ${source}: console/${folder}/ is on no floor of the console (TOLMIRA_CONSOLE_FLOORS)")
      continue()
    endif()
    file(STRINGS ${CMAKE_SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"console/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "\"console/([^/\"]+)/" ignored "${line}")
      set(included "${CMAKE_MATCH_1}")
      if(included STREQUAL "" OR included STREQUAL folder)
        continue()
      endif()
      _tolmira_console_floor(${included} included_floor ignored)
      if(included_floor EQUAL -1 OR included_floor GREATER floor OR (included_floor EQUAL floor AND NOT joined))
        string(STRIP "${line}" line)
        list(GET TOLMIRA_CONSOLE_FLOORS ${floor} own)
        list(APPEND faults
          "  ${source} (floor \"${own}\"): ${line}: console/${included}/ is not on a floor below it")
      endif()
    endforeach()
  endforeach()
  set(${out} ${faults} PARENT_SCOPE)
endfunction()

function(tolmira_check_layering)
  _tolmira_targets_below(${CMAKE_SOURCE_DIR} targets)
  set(faults)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    _tolmira_target_area(${target} area)
    _tolmira_is_test_code(${target} test_code)
    _tolmira_target_folder(${target} folder)
    _tolmira_linked_targets(${target} linked)
    foreach(dependency IN LISTS linked)
      _tolmira_target_area(${dependency} dependency_area)
      _tolmira_target_folder(${dependency} dependency_folder)
      _tolmira_is_test_code(${dependency} dependency_test_code)
      if(area STREQUAL "platform" AND NOT dependency_area STREQUAL "platform"
         AND NOT (test_code AND dependency_area STREQUAL "testing"))
        list(APPEND faults
          "  ${target} (${folder}) links ${dependency} (${dependency_folder}): platform/ depends on nothing above it")
      endif()
      if((area STREQUAL "product" OR area STREQUAL "platform") AND NOT test_code
         AND (dependency_test_code OR dependency_area STREQUAL "testing"))
        list(APPEND faults
          "  ${target} (${folder}) links ${dependency} (${dependency_folder}): product code links no test support")
      endif()
    endforeach()
  endforeach()
  if(faults)
    list(JOIN faults "\n" text)
    message(FATAL_ERROR "Layering rule broken (ARCHITECTURE.md, Layout):\n${text}")
  endif()
  _tolmira_check_console_floors(console_faults)
  if(console_faults)
    list(JOIN console_faults "\n" text)
    message(FATAL_ERROR "Console floor rule broken (console/README.md, Floors):\n${text}")
  endif()
endfunction()
