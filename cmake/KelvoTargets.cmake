# kelvo_library(NAME SOURCES ... DEPENDS ...): one static library per folder.
function(kelvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  kelvo_apply_flags(${name})
endfunction()

# Test code is built for a short compile: what runs long in a test is the code
# under test, which keeps its build's optimisation. Natively it is not
# optimised at all; the WebAssembly build keeps the -O1 its tests have always
# had there.
function(kelvo_compile_as_test_code target)
  if(EMSCRIPTEN)
    target_compile_options(${target} PRIVATE -O1)
  else()
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# kelvo_test(NAME [OWN_MAIN] [THREADS] [OPTIMISED] SOURCES ... DEPENDS ...): one
# GoogleTest binary per library. Tests that bring their own main() link
# GTest::gtest instead of gtest_main. A fuzz build has no test binaries: it
# runs only its fuzz targets. KELVO_TESTS chooses the binaries a build makes:
#   all        every one (the debug and sanitizer builds)
#   threads    those marked THREADS, whose tests start threads: ThreadSanitizer
#              can find nothing in single-threaded code
#   optimised  those marked OPTIMISED, whose tests need the users' optimised
#              code: exact pixels, the largest pictures at speed, and checks
#              the sanitizers cannot make (address-space limits, refused
#              threads, a file system as root sees it). Every other test runs
#              in the sanitizer build, so the optimised stage does not build
#              and run it twice.
set(KELVO_TESTS "all" CACHE STRING "Test binaries to build: all, threads or optimised")
set_property(CACHE KELVO_TESTS PROPERTY STRINGS all threads optimised)
if(NOT KELVO_TESTS MATCHES "^(all|threads|optimised)$")
  message(FATAL_ERROR "KELVO_TESTS is '${KELVO_TESTS}'; it must be all, threads or optimised")
endif()

function(kelvo_test name)
  if(KELVO_FUZZ)
    return()
  endif()
  if(EMSCRIPTEN AND NOT name IN_LIST KELVO_WASM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN;THREADS;OPTIMISED" "" "SOURCES;DEPENDS" ${ARGN})
  if((KELVO_TESTS STREQUAL "threads" AND NOT ARG_THREADS) OR
     (KELVO_TESTS STREQUAL "optimised" AND NOT ARG_OPTIMISED))
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest_main GTest::gmock)
  endif()
  kelvo_apply_flags(${name})
  if(EMSCRIPTEN)
    # One node process runs the whole binary (CMake's cross-compiling
    # emulator): starting node and the module once per test would cost more
    # than most tests.
    target_link_options(${name} PRIVATE ${KELVO_WASM_TEST_LINK_OPTIONS})
    kelvo_compile_as_test_code(${name})
    add_test(NAME ${name} COMMAND ${name})
    return()
  endif()
  # A test binary's files are compiled a few at a time as one unit (a unity
  # build), so the test framework's headers are read, and its templates
  # instantiated, once per unit instead of once per file: on two cores that
  # took the ASan build from about 12 to about 5 minutes. Names at file scope
  # in test files must therefore differ between the files of a binary.
  kelvo_compile_as_test_code(${name})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kelvo_desktop_test(NAME TIMEOUT seconds COMMAND ...): a test that runs real
# programs on a virtual display. Desktop tests share one lock, so they run one
# after another while the unit tests run beside them, and carry the label
# "desktop": the sanitizer test presets leave them out, since they check what
# a user sees, which the optimised build shows as well.
function(kelvo_desktop_test name)
  if(KELVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "TIMEOUT" "COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  # A high cost makes ctest start them first, so that their chain, which
  # mostly waits on windows, runs beside the unit tests from the start
  # instead of alone at the end.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS desktop
                       RESOURCE_LOCK virtual_display COST 1000)
endfunction()

# kelvo_test_support(NAME SOURCES ... DEPENDS ...): what the tests of a folder
# share (fixtures, fakes, checks), compiled once into a static library that the
# folder's test binaries, and those of the folders above it, link. It is built
# only for a test binary that links it, so a build that leaves tests out (fuzz,
# or TSan for single-threaded tests) does not build it, and it is compiled like
# test code (see kelvo_test).
function(kelvo_test_support name)
  if(KELVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  kelvo_library(${name} SOURCES ${ARG_SOURCES} DEPENDS ${ARG_DEPENDS} GTest::gtest)
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  kelvo_compile_as_test_code(${name})
endfunction()

# kelvo_fuzz(NAME SOURCES ... DEPENDS ...): a libFuzzer target, built only when
# KELVO_FUZZ is on (the fuzz preset, with clang). Its source defines
# LLVMFuzzerTestOneInput; its seed corpus is the folder fuzz_corpus/NAME beside
# it. The test of the same name runs it for KELVO_FUZZ_SECONDS seconds; inputs
# it finds go to the build folder, never into the seed corpus, and so do the
# inputs that crash, leak or hang it (fuzz-artifacts/NAME/ in the build
# folder), never the folder ctest or a developer runs it from.
if(KELVO_FUZZ)
  add_custom_target(kelvo_fuzzers)
endif()

function(kelvo_fuzz name)
  if(NOT KELVO_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  kelvo_apply_flags(${name})
  add_dependencies(kelvo_fuzzers ${name})

  set(found ${CMAKE_CURRENT_BINARY_DIR}/${name}_found)
  set(artifacts ${CMAKE_BINARY_DIR}/fuzz-artifacts/${name})
  file(MAKE_DIRECTORY ${found} ${artifacts})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${KELVO_FUZZ_SECONDS} -print_final_stats=1
                   -artifact_prefix=${artifacts}/ ${found}
                   ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_corpus/${name}
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
