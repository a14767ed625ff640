# Instrumented builds, each in a build folder of its own (scripts/run-sanitizers.sh,
# scripts/run-thread-sanitizer.sh, scripts/run-fuzz.sh):
#   STATION_SANITIZE  sanitizers every object, library and program is built with, e.g.
#                     "address;undefined" or "thread". Every report ends the process with an
#                     error, so the test that made it fails.
#   STATION_FUZZ      also instruments every object for libFuzzer's coverage and builds the
#                     harnesses of fuzz/ (clang only).
set(STATION_SANITIZE "" CACHE STRING "Sanitizers of an instrumented build (address;undefined or thread)")
option(STATION_FUZZ "Build the libFuzzer harnesses of fuzz/ (clang)" OFF)

set(_station_sanitizers ${STATION_SANITIZE})
if(STATION_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STATION_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  list(APPEND _station_sanitizers fuzzer-no-link)
endif()

if(_station_sanitizers)
  list(REMOVE_DUPLICATES _station_sanitizers)
  list(JOIN _station_sanitizers "," _station_list)
  set(_station_flags -fsanitize=${_station_list} -fno-omit-frame-pointer -fno-optimize-sibling-calls)
  if("undefined" IN_LIST _station_sanitizers)
    # An undefined-behaviour report is an error, not a note on the way.
    list(APPEND _station_flags -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_station_flags})
  # Without fuzzer-no-link at link time: only the harnesses link libFuzzer itself.
  list(REMOVE_ITEM _station_sanitizers fuzzer-no-link)
  if(_station_sanitizers)
    list(JOIN _station_sanitizers "," _station_list)
    add_link_options(-fsanitize=${_station_list})
  endif()
endif()
