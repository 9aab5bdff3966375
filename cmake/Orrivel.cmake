# Helpers shared by every subsystem folder. Sources are picked up by glob so
# that subsystems can grow file by file without touching a shared list.

set_property(GLOBAL PROPERTY ORRIVEL_LIBRARIES "")

# orrivel_library(<name> [DEPS <targets>...] [SOURCES_GLOB <patterns>...])
# Builds the static library orrivel_<name> from the .cpp files of the current
# folder (or the given patterns). Includes are rooted at src/.
function(orrivel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES_GLOB" ${ARGN})
  if(NOT ARG_SOURCES_GLOB)
    set(ARG_SOURCES_GLOB *.cpp)
  endif()
  set(patterns "")
  foreach(p IN LISTS ARG_SOURCES_GLOB)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${p})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(sources)
    add_library(orrivel_${name} STATIC ${sources})
    target_include_directories(orrivel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(orrivel_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(orrivel_${name} INTERFACE)
    target_include_directories(orrivel_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(orrivel_${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY ORRIVEL_LIBRARIES orrivel_${name})
endfunction()

# orrivel_tests(<name> [DEPS <targets>...] [CASE_COST <n>])
# Builds test_<name> from every .cpp of the current tests folder and registers
# its GoogleTest cases with CTest, one suite per program start (see
# GroupedTestsAdd.cmake). CASE_COST weighs a case against the others (program
# runs cost more than unit cases), so CTest starts the dear parts first. Tests
# run with the folder as working folder.
set(ORRIVEL_TEST_GROUP_SIZE 40 CACHE STRING "Most GoogleTest cases one program start runs")
set(ORRIVEL_TEST_PACK_COST 20 CACHE STRING "Cost (in unit cases) up to which small suites share a program start")
set(ORRIVEL_TEST_CODE_FLAGS "" CACHE STRING "Extra compile flags for the tests' own sources (not the engine they test)")
function(orrivel_tests name)
  cmake_parse_arguments(ARG "" "CASE_COST" "DEPS" ${ARGN})
  if(NOT ARG_CASE_COST)
    set(ARG_CASE_COST 1)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  separate_arguments(test_code_flags UNIX_COMMAND "${ORRIVEL_TEST_CODE_FLAGS}")
  target_compile_options(test_${name} PRIVATE ${test_code_flags})
  # A test program starts once per suite: linked at a fixed address, the
  # loader has no relocations to apply to its hundreds of megabytes first.
  target_link_options(test_${name} PRIVATE -no-pie)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # The folders the tests read live in a generated header rather than on the
  # command line, so that only the files that name them depend on where the
  # tree was checked out (the compiler cache is shared between checkouts).
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests
                                                  ${PROJECT_BINARY_DIR}/generated)
  set(ctest_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_groups.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXECUTABLE=$<TARGET_FILE:test_${name}>
            -D TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR} -D CTEST_FILE=${ctest_file}
            -D GROUP_SIZE=${ORRIVEL_TEST_GROUP_SIZE} -D PACK_COST=${ORRIVEL_TEST_PACK_COST}
            -D CASE_TIMEOUT=120 -D CASE_COST=${ARG_CASE_COST}
            -P ${PROJECT_SOURCE_DIR}/cmake/GroupedTestsAdd.cmake
    BYPRODUCTS ${ctest_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${ctest_file}\")\n"
    "  include(\"${ctest_file}\")\n"
    "else()\n"
    "  add_test(test_${name}_NOT_BUILT test_${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Every orrivel library defined so far, for benchmarks and fuzz targets.
function(orrivel_all_libraries out)
  get_property(libs GLOBAL PROPERTY ORRIVEL_LIBRARIES)
  set(${out} ${libs} PARENT_SCOPE)
endfunction()
