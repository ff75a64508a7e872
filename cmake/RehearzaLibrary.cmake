# Each folder of src/ is one static library of the sources it holds; adding a file to a folder
# needs no edit here.
function(rehearza_library name)
    cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
        ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
endfunction()

# One test program per *_test.cpp of the calling folder, each linked with the given libraries
# and a main: rz_test_main (plain) or rz_gui_test_main (a QApplication on the offscreen
# platform). GoogleTest cases are discovered one by one so that ctest reports each. The programs
# named under ALONE measure sound, pictures or recordings against the clock: their cases run
# with nothing else beside them, so that a loaded machine cannot starve them into failing.
# The programs named under SESSION_BUS run each case (and the listing of the cases) under a
# D-Bus session bus of its own, made by dbus-run-session, so that they need no desktop session
# and never touch one; CMake before 3.29 runs a launcher through this property only.
function(rehearza_tests)
    cmake_parse_arguments(ARG "" "MAIN" "LINKS;ALONE;SESSION_BUS" ${ARGN})
    if(NOT ARG_MAIN)
        set(ARG_MAIN rz_test_main)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    foreach(test_source ${tests})
        get_filename_component(test_name ${test_source} NAME_WE)
        add_executable(${test_name} ${test_source})
        target_link_libraries(${test_name} PRIVATE ${ARG_MAIN} ${ARG_LINKS} GTest::gtest GTest::gmock
                              Threads::Threads)
        target_compile_definitions(${test_name} PRIVATE
            REHEARZA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
            REHEARZA_BINARY_DIR="${PROJECT_BINARY_DIR}")
        if(test_name IN_LIST ARG_SESSION_BUS)
            set_target_properties(${test_name} PROPERTIES
                CROSSCOMPILING_EMULATOR "dbus-run-session;--")
        endif()
        if(test_name IN_LIST ARG_ALONE)
            gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60
                                 PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
        else()
            gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
        endif()
    endforeach()
endfunction()
