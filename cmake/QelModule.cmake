# qel_add_module(<name> [DEPS <targets>...])
# A static library from every .cpp/.h in the calling folder (new files are picked up on
# the next build). Include paths start at src/, so headers are named "platform/core/text.h".
function(qel_add_module name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    qel_warnings(${name})
endfunction()

function(qel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

# qel_add_test_folder(<name> [TIMEOUT <seconds>] DEPS <targets>...)
# One GoogleTest program from every .cpp in the calling folder; each test case is its own
# CTest test. The common main starts an offscreen QApplication. TIMEOUT gives each test case
# a time limit of its own (tests that run a test in the field for some minutes).
function(qel_add_test_folder name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_executable(test_${name} ${_sources})
    target_link_libraries(test_${name} PRIVATE qel_test_main ${ARG_DEPS} GTest::gtest GTest::gmock)
    target_compile_definitions(test_${name} PRIVATE
        QEL_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
        QEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    qel_warnings(test_${name})
    set(_properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_TIMEOUT)
        list(APPEND _properties TIMEOUT ${ARG_TIMEOUT})
    endif()
    gtest_discover_tests(test_${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${_properties})
endfunction()

# qel_add_loaded_module(<name> SOURCES <files>... DEPS <targets>...)
# A module the program loads at first use (see platform/core/module.h): only its entry function
# is visible, and it is written beside the program's executable, where the loader looks first.
function(qel_add_loaded_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    set_target_properties(${name} PROPERTIES
        PREFIX "lib" OUTPUT_NAME ${name}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/src/app
        C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    qel_warnings(${name})
endfunction()
