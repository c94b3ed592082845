# korvel_library(NAME [QT] DEPS ...): one static library per source folder.
# Sources are the .cpp/.h files of the folder itself (not of its subfolders). QT runs moc on them.
# A folder without sources yet makes no target.
function(korvel_library name)
    cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT sources)
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# korvel_libraries(VAR): the names of all project libraries that exist, lowest layer first.
function(korvel_libraries var)
    set(found)
    foreach(lib korvel_automation korvel_metrology korvel_services korvel_results korvel_services_ui korvel_language korvel_dialogs
            korvel_components korvel_components_ui korvel_machine korvel_machine_ipp korvel_controller korvel_sim korvel_sim_ui korvel_server korvel_dbus
            korvel_monitors korvel_monitors_ui
            korvel_repository korvel_teachwin)
        if(TARGET ${lib})
            list(APPEND found ${lib})
        endif()
    endforeach()
    set(${var} ${found} PARENT_SCOPE)
endfunction()

# korvel_test(NAME [QT] DEPS ...): one gtest executable from the .cpp files of the current folder.
# QT gives it a main() that creates a QApplication (tests run on the offscreen platform).
function(korvel_test name)
    cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    if(ARG_QT)
        target_link_libraries(${name} PRIVATE korvel_testmain_qt)
        if(TARGET korvel_testsupport_qt)
            target_link_libraries(${name} PRIVATE korvel_testsupport_qt)
        endif()
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} korvel_testsupport GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_compile_definitions(${name} PRIVATE KORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    include(GoogleTest)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
        # A test that forgets to set its own store or trace log writes into the build tree, never
        # into the user's.
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data;XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state"
        DISCOVERY_TIMEOUT 60)
endfunction()
