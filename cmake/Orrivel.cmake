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
# ThreadSanitizer runs the program-driving cases many times slower than the
# other builds: its build gives each case longer.
set(ORRIVEL_TEST_CASE_TIMEOUT 120 CACHE STRING "Seconds one GoogleTest case alone may take")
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
  set_target_properties(test_${name} PROPERTIES ORRIVEL_PCH_KIND test)
  separate_arguments(test_code_flags UNIX_COMMAND "${ORRIVEL_TEST_CODE_FLAGS}")
  target_compile_options(test_${name} PRIVATE ${test_code_flags})
  # A test program starts once per suite: linked at a fixed address, the
  # loader has no relocations to apply to its hundreds of megabytes first.
  target_link_options(test_${name} PRIVATE -no-pie)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # Library files are tried by the small trial program beside the tests.
  if(TARGET orrivel-library-trial)
    add_dependencies(test_${name} orrivel-library-trial)
  endif()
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
            -D CASE_TIMEOUT=${ORRIVEL_TEST_CASE_TIMEOUT} -D CASE_COST=${ARG_CASE_COST}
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

# Precompiled headers (ORRIVEL_PCH, on in the checking build). Every source
# reads much the same standard headers, and every test GoogleTest as well;
# parsing them took a good part of each compile. They are compiled once per
# set of flags instead: GCC takes a precompiled header only where the options
# that shape the code (-O level, -fPIC or -fPIE, the sanitizers, macros the
# headers look at) are the ones it was made with, so the engine's libraries,
# the programs and the tests (built without optimisation) each have their own.
# Only headers from outside the project go in: a change to one of ours must
# not make every source compile again. The list is short on purpose: a
# source pays for loading the whole precompiled header, and one that held
# every standard header the sources use cost more to load than it saved.
# The everyday build leaves them off, so a source that uses a header it does
# not include itself still fails there.
set(ORRIVEL_PCH_HEADERS <algorithm> <cstdint> <cstring> <functional> <memory> <string> <vector>)
set(ORRIVEL_PCH_TEST_HEADERS <gtest/gtest.h> ${ORRIVEL_PCH_HEADERS})

# orrivel_pch_maker(<kind>): the object library orrivel_pch_<kind> that only
# compiles the precompiled header of its kind (engine: static libraries,
# -fPIC; program: executables, -fPIE; test: test programs, -fPIE with the
# tests' own flags and GoogleTest's).
function(orrivel_pch_maker kind)
  set(maker orrivel_pch_${kind})
  # The header is made for a language only where a source of it exists.
  set(source ${PROJECT_BINARY_DIR}/generated/${maker}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Only the precompiled header is made from this target.\n")
  add_library(${maker} OBJECT ${source})
  set(headers ${ORRIVEL_PCH_HEADERS})
  if(NOT kind STREQUAL "engine")
    set_target_properties(${maker} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${maker} PRIVATE -fPIE)
  endif()
  if(kind STREQUAL "test")
    separate_arguments(test_code_flags UNIX_COMMAND "${ORRIVEL_TEST_CODE_FLAGS}")
    target_compile_options(${maker} PRIVATE ${test_code_flags})
    target_link_libraries(${maker} PRIVATE GTest::gtest)
    set(headers ${ORRIVEL_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${maker} PRIVATE ${headers})
endfunction()

# Every build-system target defined in <dir> and the folders below it.
function(orrivel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orrivel_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# orrivel_precompile_headers(): gives every static library and program of
# the tree its precompiled header. A target reuses the one of its kind when
# its own compile options and definitions are those of that kind's maker;
# one with flags of its own (the SDL flags of the platform library, a
# sanitizer check left out) makes its own from the same headers. Shared
# libraries and plug-ins keep none: they are few and set flags of their own.
# A header that still cannot be used is reported (CMake passes
# -Winvalid-pch) and the source compiles from the headers themselves.
function(orrivel_precompile_headers)
  if(NOT ORRIVEL_PCH)
    return()
  endif()
  set(kinds engine program)
  if(TARGET GTest::gtest)
    list(APPEND kinds test)
  endif()
  foreach(kind IN LISTS kinds)
    orrivel_pch_maker(${kind})
  endforeach()
  orrivel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(kind ${target} ORRIVEL_PCH_KIND)
    if(NOT kind)
      if(type STREQUAL "STATIC_LIBRARY")
        set(kind engine)
      elseif(type STREQUAL "EXECUTABLE")
        set(kind program)
      else()
        continue()
      endif()
    endif()
    if(NOT TARGET orrivel_pch_${kind})
      continue()
    endif()
    set(same TRUE)
    foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS)
      get_target_property(own ${target} ${property})
      get_target_property(maker_own orrivel_pch_${kind} ${property})
      list(REMOVE_ITEM maker_own -fPIE)
      if(NOT "${own}" STREQUAL "${maker_own}" AND NOT (NOT own AND NOT maker_own))
        set(same FALSE)
      endif()
    endforeach()
    if(same)
      target_precompile_headers(${target} REUSE_FROM orrivel_pch_${kind})
    elseif(kind STREQUAL "test")
      target_precompile_headers(${target} PRIVATE ${ORRIVEL_PCH_TEST_HEADERS})
    else()
      target_precompile_headers(${target} PRIVATE ${ORRIVEL_PCH_HEADERS})
    endif()
  endforeach()
endfunction()
