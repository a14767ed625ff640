# station_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest executable; every case becomes its own CTest test (run under the offscreen platform).
function(station_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;STATION_SOURCE_DIR=${PROJECT_SOURCE_DIR};STATION_BINARY_DIR=${CMAKE_BINARY_DIR}"
               TIMEOUT 120)
endfunction()
