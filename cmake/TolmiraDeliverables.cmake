# tolmira_deliverable_library(TARGET [INTERNAL lib...])
# Builds a deliverable's shared library, and the internal libraries it is
# built from, with hidden visibility: only the declarations marked
# TOLMIRA_API (platform/base/export.h) leave the library, so that two
# libraries loaded in one process cannot bind each other's internal
# functions. Tests that reach a deliverable's internals link its internal
# libraries, not the shared library.
function(tolmira_deliverable_library target)
  cmake_parse_arguments(D "" "" "INTERNAL" ${ARGN})
  foreach(library IN ITEMS ${target} ${D_INTERNAL})
    set_target_properties(${library} PROPERTIES
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
endfunction()
