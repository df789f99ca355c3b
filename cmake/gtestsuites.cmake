# Run after a test program is linked (tessor_add_test): lists its cases and
# writes a CTest file that runs each test suite as one process.
#
# A process a suite rather than a process a case: the sanitizer runtime's
# start and exit cost more than most cases do, and a suite's cases share
# one process as they do when a developer runs the program itself. Each
# suite's COST is its number of cases times TEST_CASE_COST, plus 100000 for a
# suite named in TEST_STARTS_FIRST, so that CTest starts the long ones first.
#
# Variables: TEST_PROGRAM, TEST_FILE (written), TEST_CASE_COST,
# TEST_STARTS_FIRST and TEST_ENVIRONMENT (entries separated by '|').

cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${TEST_PROGRAM}" --gtest_list_tests
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

string(REPLACE "|" ";" environment "${TEST_ENVIRONMENT}")
string(REPLACE "|" ";" first "${TEST_STARTS_FIRST}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
set(suite "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "  #.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  elseif(line MATCHES "^  ([^ ]+)$" AND NOT suite STREQUAL "")
    if(NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
      if(NOT DEFINED cases_${suite})
        list(APPEND suites "${suite}")
        set(cases_${suite} 0)
      endif()
      math(EXPR cases_${suite} "${cases_${suite}} + 1")
    endif()
  endif()
endforeach()

set(text "")
foreach(suite IN LISTS suites)
  math(EXPR cost "${cases_${suite}} * ${TEST_CASE_COST}")
  if(suite IN_LIST first)
    math(EXPR cost "${cost} + 100000")
  endif()
  string(APPEND text
    "add_test([==[${suite}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cost} ENVIRONMENT [==[${environment}]==])\n")
endforeach()
file(WRITE "${TEST_FILE}" "${text}")
