# corvane_add_library(<name> SOURCES ... [LIBS ...])
# One static library per source area, named corvane_<name>.
function(corvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_library(corvane_${name} STATIC ${ARG_SOURCES})
    target_include_directories(corvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(corvane_${name} PUBLIC ${ARG_LIBS})
endfunction()

# corvane_add_gtest(<name> [GUI] SOURCES ... [LIBS ...] [PROPERTIES ...])
# One GoogleTest binary per test area, every test registered with ctest on its own. Every test
# runs in a fresh scratch home (tests/support/test_environment.h); GUI tests get a
# QGuiApplication and run under the Xvfb display that `make test` starts.
function(corvane_add_gtest name)
    cmake_parse_arguments(ARG "GUI" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE corvane_test_support_gui ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE corvane_test_support ${ARG_LIBS})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${ARG_PROPERTIES})
endfunction()
