# rehearza_library(name [SOURCES files...] [PUBLIC libs...] [PRIVATE libs...] [INTERFACE])
# One static library of the given sources, or of every source of the calling folder when none
# are given (adding a file to such a folder needs no edit here). What a library's headers
# expose goes under PUBLIC; what only its sources use goes under PRIVATE, so that it does not
# reach the libraries above. The include check (cmake/check_includes.py) holds every source to
# exactly these links: a file may include the headers of its own library, of the libraries it
# links, and of what those link PUBLIC.
function(rehearza_library name)
    cmake_parse_arguments(ARG "INTERFACE" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    if(ARG_SOURCES)
        list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
        set(sources ${ARG_SOURCES})
    else()
        file(GLOB sources CONFIGURE_DEPENDS
            ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
            ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
    endif()
    if(ARG_INTERFACE)
        add_library(${name} INTERFACE ${sources})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC})
    else()
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
    endif()
    rehearza_room(${name} SOURCES ${sources} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# rehearza_room(target SOURCES files... PUBLIC libs... PRIVATE libs...)
# Records a target's sources and links for the include check. rehearza_library calls it; a
# target made otherwise (the controller, whose sources come from several folders, and the
# program) calls it itself.
function(rehearza_room name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY REHEARZA_ROOMS ${name})
    set_property(GLOBAL APPEND PROPERTY REHEARZA_ROOM_${name}_SOURCES ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY REHEARZA_ROOM_${name}_PUBLIC ${ARG_PUBLIC})
    set_property(GLOBAL APPEND PROPERTY REHEARZA_ROOM_${name}_PRIVATE ${ARG_PRIVATE})
endfunction()

# Writes the rooms recorded so far to `file`, one line per target:
# name<TAB>public links<TAB>private links<TAB>sources, lists separated by ";".
function(rehearza_write_rooms file)
    get_property(rooms GLOBAL PROPERTY REHEARZA_ROOMS)
    list(REMOVE_DUPLICATES rooms)
    set(text "")
    foreach(room ${rooms})
        get_property(sources GLOBAL PROPERTY REHEARZA_ROOM_${room}_SOURCES)
        get_property(public GLOBAL PROPERTY REHEARZA_ROOM_${room}_PUBLIC)
        get_property(private GLOBAL PROPERTY REHEARZA_ROOM_${room}_PRIVATE)
        string(APPEND text "${room}\t${public}\t${private}\t${sources}\n")
    endforeach()
    file(WRITE ${file} "${text}")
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

# rehearza_controller_sources(files...): adds files of the calling folder to the one controller
# target, rz_controller, that src/controller/ makes.
function(rehearza_controller_sources)
    set(sources ${ARGN})
    list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
    target_sources(rz_controller PRIVATE ${sources})
    rehearza_room(rz_controller SOURCES ${sources})
endfunction()
