# kelvo_library(NAME SOURCES ... DEPENDS ...): one static library per folder.
function(kelvo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  kelvo_apply_flags(${name})
endfunction()

# kelvo_test(NAME SOURCES ... DEPENDS ...): one GoogleTest binary per library.
# Tests that bring their own main() link GTest::gtest instead of gtest_main.
# A fuzz build has no test binaries: it runs only its fuzz targets.
function(kelvo_test name)
  if(KELVO_FUZZ)
    return()
  endif()
  if(EMSCRIPTEN AND NOT name IN_LIST KELVO_WASM_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPENDS" ${ARGN})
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
    add_test(NAME ${name} COMMAND ${name})
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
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
