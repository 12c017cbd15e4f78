# tolmira_version_info(<target>
#     [FILE_VERSION a.b.c.d] [PRODUCT_VERSION a.b.c.d] [DESCRIPTION text]
#     [PRODUCT_NAME text] [COMPANY_NAME text] [LEGAL_COPYRIGHT text])
# Gives a deliverable its version record: a generated source that places the
# record in the ELF section ".tolmira_version", which
# tolmira::version::read_version_info() reads back from the built file.
# Versions default to the project version, the description to the target's
# name; texts may not hold line breaks.
set(TOLMIRA_COMPANY_NAME "Tolmira" CACHE STRING "CompanyName of the version records")
set(TOLMIRA_LEGAL_COPYRIGHT "Copyright (C) The Tolmira developers"
    CACHE STRING "LegalCopyright of the version records")

function(tolmira_version_info target)
  cmake_parse_arguments(V ""
    "FILE_VERSION;PRODUCT_VERSION;DESCRIPTION;PRODUCT_NAME;COMPANY_NAME;LEGAL_COPYRIGHT" "" ${ARGN})
  if(V_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolmira_version_info(${target}): unknown arguments ${V_UNPARSED_ARGUMENTS}")
  endif()

  set(project_version "${PROJECT_VERSION}")
  string(REGEX MATCHALL "[0-9]+" project_parts "${project_version}")
  list(LENGTH project_parts count)
  while(count LESS 4)
    string(APPEND project_version ".0")
    math(EXPR count "${count} + 1")
  endwhile()

  if(NOT DEFINED V_FILE_VERSION)
    set(V_FILE_VERSION "${project_version}")
  endif()
  if(NOT DEFINED V_PRODUCT_VERSION)
    set(V_PRODUCT_VERSION "${V_FILE_VERSION}")
  endif()
  if(NOT DEFINED V_DESCRIPTION)
    set(V_DESCRIPTION "${target}")
  endif()
  if(NOT DEFINED V_PRODUCT_NAME)
    set(V_PRODUCT_NAME "Tolmira")
  endif()
  if(NOT DEFINED V_COMPANY_NAME)
    set(V_COMPANY_NAME "${TOLMIRA_COMPANY_NAME}")
  endif()
  if(NOT DEFINED V_LEGAL_COPYRIGHT)
    set(V_LEGAL_COPYRIGHT "${TOLMIRA_LEGAL_COPYRIGHT}")
  endif()

  foreach(version IN ITEMS "${V_FILE_VERSION}" "${V_PRODUCT_VERSION}")
    if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
      message(FATAL_ERROR "tolmira_version_info(${target}): '${version}' is not a.b.c.d")
    endif()
    foreach(part IN ITEMS ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
      if(part GREATER 65535)
        message(FATAL_ERROR "tolmira_version_info(${target}): '${version}' has a part above 65535")
      endif()
    endforeach()
  endforeach()

  set(V_LINES "\"TolmiraVersionRecord 1\\n\"")
  foreach(entry IN ITEMS
      "FileVersion=${V_FILE_VERSION}" "ProductVersion=${V_PRODUCT_VERSION}"
      "CompanyName=${V_COMPANY_NAME}" "FileDescription=${V_DESCRIPTION}"
      "ProductName=${V_PRODUCT_NAME}" "LegalCopyright=${V_LEGAL_COPYRIGHT}"
      "InternalName=${target}")
    if(entry MATCHES "[\r\n]")
      message(FATAL_ERROR "tolmira_version_info(${target}): '${entry}' holds a line break")
    endif()
    string(REPLACE "\\" "\\\\" entry "${entry}")
    string(REPLACE "\"" "\\\"" entry "${entry}")
    string(APPEND V_LINES "\n    \"${entry}\\n\"")
  endforeach()

  set(V_TARGET "${target}")
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_version_record.cpp")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/version_record.cpp.in" "${output}" @ONLY)
  target_sources(${target} PRIVATE "${output}")
endfunction()
