# tarvane_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [GUI])
# One GoogleTest executable. GUI tests get a QApplication main and run offscreen; the others use
# gtest_main. Tests find their fixtures through testsupport (TestPaths.h).
function(tarvane_add_test name)
  cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport GTest::gtest)
  if(T_GUI)
    target_link_libraries(${name} PRIVATE testsupport_qtmain)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # Parameterised cases are named by their suites' name generators; the printed parameter (raw
  # bytes for most case structs) stays out of the test names.
  if(T_LABELS)
    # Labels name groups of tests for `ctest -L`. They go first: the discovery passes the
    # properties on as one flat list, in which the environment's second entry stands last.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES LABELS "${T_LABELS}"
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  endif()
endfunction()
