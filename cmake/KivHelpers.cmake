# Every library and test program is made by the two functions below, so each one (and each family added
# later) gets the same build settings: precompiled headers and unity batches.
#   KIV_PCH    the standard and Qt headers nearly every source reads are precompiled once per kind of
#              target (library or test program, with or without Qt) and shared (kiv_pch_donor).
#   KIV_UNITY  each library's sources compile in batches of KIV_UNITY_BATCH, one translation unit each;
#              helpers in anonymous namespaces must therefore have names unique within their library, and
#              a `using namespace` reaches the sources after it. A source that cannot join a batch sets
#              SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt. (Test programs: one source each,
#              their helper namespaces overlap.)
option(KIV_PCH "Precompile the common standard and Qt headers of each target" ON)
option(KIV_UNITY "Compile each target's sources in batches (unity build)" ON)
set(KIV_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")

set(KIV_PCH_STD <algorithm> <array> <atomic> <cstdint> <functional> <map> <memory> <mutex> <optional> <span>
    <string> <vector>)
set(KIV_PCH_QT <QObject> <QPointer> <QString> <QStringList> <QWidget> <QPushButton>)

# A precompiled header the compiler cannot use falls back to parsing the headers: slower, never wrong.
# CMake passes -Winvalid-pch, so a build with KIV_WERROR=ON fails on such a target.

# kiv_uses_qt(OUT LIBS...): OUT is true when any of LIBS is a Qt module or links one publicly.
function(kiv_uses_qt out)
  set(found FALSE)
  set(queue ${ARGN})
  set(seen)
  while(queue AND NOT found)
    list(POP_FRONT queue lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::")
      set(found TRUE)
    elseif(TARGET ${lib} AND NOT lib MATCHES "::")
      get_target_property(next ${lib} INTERFACE_LINK_LIBRARIES)
      if(next)
        list(APPEND queue ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(kiv_unity name)
  if(KIV_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KIV_UNITY_BATCH})
    # In a batch GCC takes each source for a header and warns of its anonymous-namespace types.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

# kiv_pch_donor(OUT GROUP QT): the target whose precompiled header the libraries (GROUP lib) or test
# programs (GROUP test) with (QT true) or without Qt reuse; made on first use. One precompiled header
# weighs 100-200 MB, so the tree keeps four instead of one per target. GCC takes one only where every
# macro defined when it was made is defined alike, and targets define what their Qt modules (and Qt's
# test library, each program's folder) add: the donor defines the least, what all targets of its
# group define, and -Winvalid-pch reports a target that cannot use it.
function(kiv_pch_donor out group qt)
  set(donor kiv_pch_donor_${group})
  set(headers ${KIV_PCH_STD})
  if(group STREQUAL "test")
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(qt)
    string(APPEND donor _qt)
    list(APPEND headers ${KIV_PCH_QT})
  endif()
  if(NOT TARGET ${donor})
    set(source ${CMAKE_BINARY_DIR}/${donor}.cpp)
    if(group STREQUAL "test")
      file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
      add_executable(${donor} ${source})
      target_link_libraries(${donor} PRIVATE GTest::gtest)
      kiv_test_definitions(${donor})
    else()
      file(CONFIGURE OUTPUT ${source} CONTENT "int ${donor}() { return 0; }\n")
      add_library(${donor} STATIC ${source})
    endif()
    if(qt)
      target_link_libraries(${donor} PRIVATE Qt6::Widgets)
    endif()
    target_precompile_headers(${donor} PRIVATE ${headers})
  endif()
  set(${out} ${donor} PARENT_SCOPE)
endfunction()

# Where the sources and the built programs are (the simulator, the viewer, bus files).
function(kiv_test_definitions name)
  target_compile_definitions(${name} PRIVATE KIV_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             KIV_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                                             KIV_TEST_SCREEN_DIR="${CMAKE_BINARY_DIR}/screens")
endfunction()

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
  # Few test sources declare a QObject class: a program without one skips moc and its empty source.
  set(moc OFF)
  foreach(src IN LISTS T_SOURCES)
    get_filename_component(path ${src} ABSOLUTE)
    file(STRINGS ${path} declares REGEX "Q_OBJECT" LIMIT_COUNT 1)
    if(declares)
      set(moc ON)
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC ${moc})
  kiv_test_definitions(${name})
  kiv_uses_qt(qt ${libs})
  if(KIV_PCH)
    # Test programs link different Qt modules, and Qt's test library defines each program's folder:
    # the header is made by a donor of its own that has only what every program of its kind has.
    kiv_pch_donor(donor test ${qt})
    target_precompile_headers(${name} REUSE_FROM ${donor})
  endif()
  # A program whose tests wait on many pages (the page sweeps' shards) may name a longer bound.
  set(timeout 300)
  if(DEFINED KIV_TEST_TIMEOUT_${name})
    set(timeout ${KIV_TEST_TIMEOUT_${name}})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT ${timeout})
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
  kiv_unity(${name})
  if(KIV_PCH)
    kiv_uses_qt(qt ${L_LIBS})
    set(headers ${KIV_PCH_STD})
    if(qt)
      list(APPEND headers ${KIV_PCH_QT})
    endif()
    if(L_SHARED)  # built with other options (position-independent code): its own
      target_precompile_headers(${name} PRIVATE ${headers})
    else()
      kiv_pch_donor(donor lib ${qt})
      target_precompile_headers(${name} REUSE_FROM ${donor})
    endif()
  endif()
endfunction()
