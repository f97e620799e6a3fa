# kiv_add_test(NAME SOURCES ... LIBS ...)
# One GoogleTest executable, registered with CTest; widget tests run offscreen.
function(kiv_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/TestEnvironment.cpp)
  set(libs)
  foreach(lib IN LISTS T_LIBS)
    # The shared test fixtures are optional while they are being written.
    if(NOT lib STREQUAL "kiv_test_support" OR TARGET kiv_test_support)
      list(APPEND libs ${lib})
    endif()
  endforeach()
  target_link_libraries(${name} PRIVATE ${libs} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # Where the sources and the built programs are (the simulator, the viewer, bus files).
  target_compile_definitions(${name} PRIVATE KIV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KIV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             KIV_TEST_SCREEN_DIR="${CMAKE_BINARY_DIR}/screens")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT 300)
endfunction()

# kiv_add_library(NAME SOURCES ... LIBS ...)
function(kiv_add_library name)
  cmake_parse_arguments(L "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${L_LIBS})
endfunction()
