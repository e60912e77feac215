# corvane_add_library(<name> [SOURCES ...] [LIBS ...])
# One static library per source area, named corvane_<name>. Without SOURCES it takes every .cpp
# and .h of the calling folder and of its detail/ folder, so several people can add files to one
# area without touching its list. The headers at an area's root are what other areas may include;
# detail/ holds what only the area itself uses.
function(corvane_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
            ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/detail/*.h)
    endif()
    add_library(corvane_${name} STATIC ${ARG_SOURCES})
    target_include_directories(corvane_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(corvane_${name} PUBLIC ${ARG_LIBS})
endfunction()

# corvane_add_qml_module(<target> ...)
# qt_add_qml_module with the same arguments, for every QML module of the project. The Debug build,
# the one the tests run, leaves the QML files uncompiled (NO_CACHEGEN: the engine compiles them when
# it loads them), which takes a fifth of a clean build's time; other builds compile them to C++ as
# the application ships. -DCORVANE_QML_CACHEGEN=ON|OFF overrides it.
if(NOT DEFINED CORVANE_QML_CACHEGEN)
    if(CMAKE_BUILD_TYPE STREQUAL "Debug")
        set(CORVANE_QML_CACHEGEN OFF)
    else()
        set(CORVANE_QML_CACHEGEN ON)
    endif()
endif()
function(corvane_add_qml_module target)
    if(CORVANE_QML_CACHEGEN)
        qt_add_qml_module(${target} ${ARGN})
    else()
        qt_add_qml_module(${target} ${ARGN} NO_CACHEGEN)
    endif()
endfunction()

# corvane_add_gtest(<name> [GUI] [SOURCES ...] [LIBS ...] [PROPERTIES ...])
# One GoogleTest binary per test area (every *_test.cpp of the calling folder when SOURCES is not
# given), each test registered with ctest on its own. Every test runs in a fresh scratch home
# (tests/support/test_environment.h); GUI tests get a QGuiApplication and run under the Xvfb
# display that `make test` starts; WEB_ENGINE ones also have the transcript page's web engine set up.
# SERIAL_TESTS, a gtest filter, names tests that run alone: nothing else runs beside them.
# RETRIED_TESTS, a gtest filter, names tests whose failures come from outside the project alone,
# which are retried (with the cause beside them): they
# carry the label retried_<name> in place of the binary's name (a discovered test takes one label),
# which scripts/run-tests.sh runs on its own after the rest, each test again up to twice when it
# fails. Every other test must pass at once.
function(corvane_add_gtest name)
    cmake_parse_arguments(ARG "GUI;WEB_ENGINE" "SERIAL_TESTS;RETRIED_TESTS" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    if(NOT ARG_SOURCES)
        file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_WEB_ENGINE)
        target_link_libraries(${name} PRIVATE corvane_test_support_web ${ARG_LIBS})
    elseif(ARG_GUI)
        target_link_libraries(${name} PRIVATE corvane_test_support_gui ${ARG_LIBS})
    else()
        target_link_libraries(${name} PRIVATE corvane_test_support ${ARG_LIBS})
    endif()
    # Parameterised tests are named by their case name or index, not by a dump of their value. Each
    # test carries its binary's name as a label, so a run can pick binaries (ctest -L).
    set(excluded "")
    if(ARG_SERIAL_TESTS)
        string(APPEND excluded ":${ARG_SERIAL_TESTS}")
    endif()
    if(ARG_RETRIED_TESTS)
        string(APPEND excluded ":${ARG_RETRIED_TESTS}")
    endif()
    if(excluded)
        string(SUBSTRING "${excluded}" 1 -1 excluded)
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 60
            NO_PRETTY_VALUES
            TEST_FILTER "-${excluded}"
            PROPERTIES LABELS ${name} ${ARG_PROPERTIES})
    else()
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 60
            NO_PRETTY_VALUES
            PROPERTIES LABELS ${name} ${ARG_PROPERTIES})
    endif()
    if(ARG_SERIAL_TESTS)
        set(serial_filter "${ARG_SERIAL_TESTS}")
        if(ARG_RETRIED_TESTS)
            string(APPEND serial_filter "-${ARG_RETRIED_TESTS}")
        endif()
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 60
            NO_PRETTY_VALUES
            TEST_FILTER "${serial_filter}"
            PROPERTIES LABELS ${name} RUN_SERIAL TRUE ${ARG_PROPERTIES})
    endif()
    if(ARG_RETRIED_TESTS)
        gtest_discover_tests(${name}
            DISCOVERY_TIMEOUT 60
            NO_PRETTY_VALUES
            TEST_FILTER "${ARG_RETRIED_TESTS}"
            PROPERTIES LABELS retried_${name} ${ARG_PROPERTIES})
    endif()
endfunction()
