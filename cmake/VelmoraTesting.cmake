# velmora_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [DISPLAY])
# Builds a GoogleTest program and registers it with CTest. Tests run from the repository
# root, so that the relative data paths the framework uses resolve as for the demo.
# Without DISPLAY a test runs on SDL's offscreen driver and needs no X server; with it,
# the test needs the X server (and window manager) that scripts/run-tests.sh starts.
find_package(GTest REQUIRED)

# Under the sanitizers every test keeps Mesa's GL driver loaded for its whole run. Each GL
# context leaves a few driver allocations that only the driver's globals reference; SDL unloads
# the driver when its last context goes, after which LeakSanitizer reports those allocations as
# leaks in frames it can no longer name. Preloaded, the driver stays, its globals keep pointing
# at them, and what the libraries below really leak is suppressed by name in tests/lsan.supp.
if(VELMORA_SANITIZE OR VELMORA_SANITIZE_THREAD)
    find_file(VELMORA_GL_DRIVER swrast_dri.so
        PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri /usr/lib64/dri /usr/lib/dri
        NO_DEFAULT_PATH)
    if(NOT VELMORA_GL_DRIVER)
        message(FATAL_ERROR "Mesa's swrast_dri.so (libgl1-mesa-dri) is needed for sanitizer test runs")
    endif()
endif()
if(VELMORA_SANITIZE)
    set(VELMORA_SANITIZER_TEST_ENVIRONMENT
        "LD_PRELOAD=${VELMORA_GL_DRIVER}"
        # GCC's AddressSanitizer runtime insists on coming first among the preloaded libraries.
        "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0")
endif()

# Under ThreadSanitizer, what the uninstrumented GL driver does among its own threads is not
# ours to judge: tests/tsan.supp names those libraries, which must then stay loaded.
if(VELMORA_SANITIZE_THREAD)
    set(VELMORA_SANITIZER_TEST_ENVIRONMENT
        "LD_PRELOAD=${VELMORA_GL_DRIVER}"
        "TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/tsan.supp:halt_on_error=1:detect_deadlocks=0")
endif()

# The sanitizer environment for a test registered without the helper (a plain add_test).
function(velmora_sanitizer_environment test)
    if(VELMORA_SANITIZE OR VELMORA_SANITIZE_THREAD)
        set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${VELMORA_SANITIZER_TEST_ENVIRONMENT})
    endif()
endfunction()

# Test programs are built for compile speed: GoogleTest's headers are parsed once for all of
# them, and their own code is not optimised (what they test, the libraries, still is).
set(VELMORA_TEST_COMPILE_OPTIONS -O0)
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/velmora_test_headers.cpp CONTENT "")
add_library(velmora_test_headers OBJECT ${CMAKE_CURRENT_BINARY_DIR}/velmora_test_headers.cpp)
target_link_libraries(velmora_test_headers PRIVATE GTest::gtest GTest::gmock)
target_compile_options(velmora_test_headers PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
target_precompile_headers(velmora_test_headers PRIVATE <gtest/gtest.h> <gmock/gmock.h>)

function(velmora_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_options(${name} PRIVATE ${VELMORA_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${name} REUSE_FROM velmora_test_headers)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    if(ARG_DISPLAY)
        set_tests_properties(${name} PROPERTIES LABELS display RESOURCE_LOCK display)
    else()
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
    endif()
    velmora_sanitizer_environment(${name})
endfunction()
