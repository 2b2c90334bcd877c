# Shared options and helpers for every target of our own.

add_library(duskvane_options INTERFACE)
target_compile_options(duskvane_options INTERFACE
    -fwrapv             # signed overflow wraps: hash codes and point sums rely on it
    -ffp-contract=off   # no fused multiply-add: float results must not depend on the compiler
    -Wall -Wextra)
if(DUSKVANE_WERROR)
    target_compile_options(duskvane_options INTERFACE -Werror)
endif()
if(DUSKVANE_SANITIZE)
    target_compile_options(duskvane_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(duskvane_options INTERFACE -fsanitize=address,undefined)
endif()

# duskvane_library(<target> DIRS <dir>... [EXCLUDE <dir>...] [DEPS <target>...])
# A static library made of every source under the given folders of Runtime/ (relative to
# Runtime/), less the excluded sub-folders, which belong to other libraries.
function(duskvane_library name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${PROJECT_SOURCE_DIR}/Runtime/${dir}/*.cpp"
            "${PROJECT_SOURCE_DIR}/Runtime/${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    foreach(dir IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/Runtime/${dir}/")
    endforeach()
    if(NOT sources)
        # An area whose first sources have not been written yet still links.
        set(empty "${CMAKE_BINARY_DIR}/empty/${name}.cpp")
        file(WRITE "${empty}" "// no sources yet\n")
        set(sources "${empty}")
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/Runtime")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE duskvane_options)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# duskvane_tests(<target> DIRS <dir>... [EXCLUDE <dir>...] [DEPS <target>...])
# One GoogleTest executable made of every source under the given folders of Tests/, with the
# shared support of Tests/Support.
function(duskvane_tests name)
    cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS;ENV" ${ARGN})
    set(sources "")
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            "${PROJECT_SOURCE_DIR}/Tests/${dir}/*.cpp"
            "${PROJECT_SOURCE_DIR}/Tests/${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    foreach(dir IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/Tests/${dir}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    # Every test program links the shared support (the counting allocator among it).
    file(GLOB support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/Tests/Support/*.cpp")
    add_executable(${name} ${sources} ${support})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/Tests")
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock
        duskvane_options Threads::Threads)
    target_compile_definitions(${name} PRIVATE
        DUSKVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        DUSKVANE_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared")
    # ENV: a change to one environment variable for these tests, as ENVIRONMENT_MODIFICATION takes it.
    set(extraProperties "")
    if(ARG_ENV)
        set(extraProperties ENVIRONMENT_MODIFICATION "${ARG_ENV}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_PREFIX "${name}."
        PROPERTIES ENVIRONMENT "DUSKVANE_RESOURCES=${PROJECT_SOURCE_DIR}/Resources" ${extraProperties})
endfunction()
