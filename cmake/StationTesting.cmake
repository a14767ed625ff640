# station_add_test(NAME name SOURCES ... LIBS ... [FOLDER folder])
# One GoogleTest executable; every case becomes its own CTest test (run under the offscreen platform).
# The environment is set by the tests' own main (tests/TestMain.cpp): a list of several variables
# does not survive gtest_discover_tests' PROPERTIES.
function(station_add_test)
  cmake_parse_arguments(T "" "NAME;FOLDER" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET station_test_main)
    add_library(station_test_main STATIC ${PROJECT_SOURCE_DIR}/tests/TestMain.cpp)
    target_link_libraries(station_test_main PUBLIC GTest::gtest)
    target_compile_definitions(station_test_main PRIVATE
      STATION_SOURCE_DIR_DEFAULT="${PROJECT_SOURCE_DIR}" STATION_BINARY_DIR_DEFAULT="${CMAKE_BINARY_DIR}")
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} station_test_main GTest::gtest GTest::gmock Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Each case is labelled with its program's folder under tests/ and its name
  # ("platform/video/video_frame_test"), so runs can pick whole folders (ctest -L).
  if(NOT T_FOLDER)
    set(T_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${T_FOLDER})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 LABELS "${folder}/${T_NAME}")
endfunction()
