# valdrine_test_cases(TARGET [X11] [PROPERTIES name value...]): each GoogleTest case of a test binary as a
# CTest test of its own, named TARGET.Suite.Case (TARGET.Table/Suite.Case/Row for a table's row), so that
# `ctest -R` runs one case, and a case that GoogleTest skipped shows as skipped (CMake's discovery looks
# for its "[  SKIPPED ]"). The build lists the cases by running the binary, which needs no display for
# that. Headless on Qt's offscreen platform, or with X11 in the real X server that the test command
# starts; PROPERTIES reach every case. ENVIRONMENT is the platform alone: the discovery splits a list of
# several variables on its way, so another one goes in ENVIRONMENT_MODIFICATION.
include(GoogleTest)

function(valdrine_test_cases target)
    cmake_parse_arguments(ARG "X11" "" "PROPERTIES" ${ARGN})
    if(ARG_X11)
        set(platform ENVIRONMENT QT_QPA_PLATFORM=xcb LABELS x11)
    else()
        set(platform ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    # NO_PRETTY_VALUES: a table's row is named by the table's name generator, not by its printed value.
    gtest_discover_tests(${target} TEST_PREFIX ${target}. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
        PROPERTIES ${platform} ${ARG_PROPERTIES})
endfunction()
