# Run after a test program is built: lists its GoogleTest cases and writes
# the CTest file that runs them one suite per program start (a long suite in
# parts), each part named by its suite. A sanitizer-built program takes a
# good part of a second to start, so one start a case cost the suite more
# time than most of its cases; gtest still names each failing case in the
# output CTest shows.
#
# Inputs (-D): TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, GROUP_SIZE, PACK_COST,
# CASE_TIMEOUT (seconds a case alone may take), CASE_COST (CTest's cost of a case:
# the dearer parts start first, so the last ones to run are short).
cmake_minimum_required(VERSION 3.20)

# A program linked a moment ago can still be open for writing in a process
# another build step forked meanwhile ("Text file busy"): such a start is
# tried again.
foreach(attempt RANGE 1 10)
  execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result)
  if(NOT result MATCHES "busy")
    break()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep 1)
endforeach()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the cases of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()

# Brackets and semicolons would break the list handling below; no case name
# holds either, but a parameter's printed value after '#' may.
string(REGEX REPLACE "#[^\n]*" "" listing "${listing}")
string(REPLACE ";" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")

set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" name)
  if(name STREQUAL "" OR line MATCHES "^Running main")
    continue()
  endif()
  if(NOT line MATCHES "^ ")
    string(REGEX REPLACE "\\.$" "" suite "${name}")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cases_${key} "")
    list(APPEND suites "${suite}")
  elseif(NOT suite MATCHES "(^|/)DISABLED_" AND NOT name MATCHES "^DISABLED_")
    string(MAKE_C_IDENTIFIER "${suite}" key)
    list(APPEND cases_${key} "${suite}.${name}")
  endif()
endforeach()

set(script "")
# Writes one CTest test: NAME runs the cases FILTER selects, COUNT of them.
macro(add_group name filter count)
  # A case gets its own limit, the group's later cases half of it each, so
  # a hang still ends well inside a CI run.
  math(EXPR timeout "${CASE_TIMEOUT} + ${CASE_TIMEOUT} * (${count} - 1) / 2")
  if(timeout GREATER 1200)
    set(timeout 1200)
  endif()
  math(EXPR cost "${CASE_COST} * ${count}")
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
    " TIMEOUT ${timeout} COST ${cost})\n")
endmacro()

# Small suites next to each other share a program start until their cases
# are worth one (PACK_COST in CASE_COST units): most unit suites have a few
# cases of a millisecond each, far less than the start. The test's name
# lists every suite it runs.
set(pack_names "")
set(pack_filter "")
set(pack_count 0)
macro(flush_pack)
  if(pack_count GREATER 0)
    string(JOIN " + " pack_name ${pack_names})
    string(JOIN ":" pack_filters ${pack_filter})
    add_group("${pack_name}" "${pack_filters}" ${pack_count})
  endif()
  set(pack_names "")
  set(pack_filter "")
  set(pack_count 0)
endmacro()

foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH cases_${key} count)
  if(count EQUAL 0)
    continue()
  endif()
  math(EXPR suite_cost "${CASE_COST} * ${count}")
  if(suite_cost LESS PACK_COST)
    list(APPEND pack_names "${suite}")
    list(APPEND pack_filter "${suite}.*")
    math(EXPR pack_count "${pack_count} + ${count}")
    math(EXPR pack_cost "${CASE_COST} * ${pack_count}")
    if(NOT pack_cost LESS PACK_COST)
      flush_pack()
    endif()
    continue()
  endif()
  math(EXPR parts "(${count} + ${GROUP_SIZE} - 1) / ${GROUP_SIZE}")
  math(EXPR per_part "(${count} + ${parts} - 1) / ${parts}")
  set(part 0)
  set(first 0)
  while(first LESS count)
    math(EXPR part "${part} + 1")
    math(EXPR left "${count} - ${first}")
    if(left GREATER per_part)
      set(left ${per_part})
    endif()
    if(parts EQUAL 1)
      add_group("${suite}" "${suite}.*" ${left})
    else()
      list(SUBLIST cases_${key} ${first} ${left} chosen)
      string(JOIN ":" filter ${chosen})
      add_group("${suite} (part ${part} of ${parts})" "${filter}" ${left})
    endif()
    math(EXPR first "${first} + ${left}")
  endwhile()
endforeach()
flush_pack()

file(WRITE "${CTEST_FILE}" "${script}")
