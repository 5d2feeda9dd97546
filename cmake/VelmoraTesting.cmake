# velmora_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [DISPLAY])
# Builds a GoogleTest program and registers it with CTest. Tests run from the repository
# root, so that the relative data paths the framework uses resolve as for the demo.
# Without DISPLAY a test runs on SDL's offscreen driver and needs no X server; with it,
# the test needs the X server (and window manager) that scripts/run-tests.sh starts.
find_package(GTest REQUIRED)

function(velmora_add_test name)
    cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    if(ARG_DISPLAY)
        set_tests_properties(${name} PROPERTIES LABELS display RESOURCE_LOCK display)
    else()
        set_tests_properties(${name} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen")
    endif()
endfunction()
