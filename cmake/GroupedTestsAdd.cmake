# Run after a test program is built: lists its GoogleTest cases and writes
# the CTest file that runs them one suite per program start (a long suite in
# parts), each part named by its suite. A sanitizer-built program takes a
# good part of a second to start, so one start a case cost the suite more
# time than most of its cases; gtest still names each failing case in the
# output CTest shows.
#
# Inputs (-D): TEST_EXECUTABLE, TEST_WORKING_DIR, CTEST_FILE, GROUP_SIZE,
# CASE_TIMEOUT (seconds a case alone may take), CASE_COST (CTest's cost of a case:
# the dearer parts start first, so the last ones to run are short).
cmake_minimum_required(VERSION 3.20)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result)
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
foreach(suite IN LISTS suites)
  string(MAKE_C_IDENTIFIER "${suite}" key)
  list(LENGTH cases_${key} count)
  if(count EQUAL 0)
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
      set(test_name "${suite}")
      set(filter "${suite}.*")
    else()
      set(test_name "${suite} (part ${part} of ${parts})")
      list(SUBLIST cases_${key} ${first} ${left} chosen)
      string(JOIN ":" filter ${chosen})
    endif()
    # A case gets its own limit, the part's later cases half of it each, so
    # a hang still ends well inside a CI run.
    math(EXPR timeout "${CASE_TIMEOUT} + ${CASE_TIMEOUT} * (${left} - 1) / 2")
    if(timeout GREATER 1200)
      set(timeout 1200)
    endif()
    math(EXPR cost "${CASE_COST} * ${left}")
    string(APPEND script
      "add_test([==[${test_name}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${test_name}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " TIMEOUT ${timeout} COST ${cost})\n")
    math(EXPR first "${first} + ${left}")
  endwhile()
endforeach()

file(WRITE "${CTEST_FILE}" "${script}")
