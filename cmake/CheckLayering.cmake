# Keeps the dependency direction of the libraries: engine-free code never sees the engine
# stand-in, the plain services see no engine part, and the engine stand-in sees nothing of the
# game. Run as a test (cmake -DSOURCE_DIR=... -P CheckLayering.cmake); any include that breaks a
# rule is listed and fails the run.

set(violations "")

# check_folder(<folder under Runtime/> <allowed include prefixes...> [EXCEPT <file stems...>])
# Every quoted include of a source under the folder must start with one of the prefixes. The
# sources whose name (up to the first dot) is listed after EXCEPT are left out.
function(check_folder folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCEPT")
    set(allowed ${arg_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE files "${SOURCE_DIR}/Runtime/${folder}/*.h" "${SOURCE_DIR}/Runtime/${folder}/*.cpp")
    foreach(file IN LISTS files)
        get_filename_component(stem "${file}" NAME)
        string(REGEX REPLACE "\\..*$" "" stem "${stem}")
        list(FIND arg_EXCEPT "${stem}" excepted)
        if(NOT excepted EQUAL -1)
            continue()
        endif()
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
            set(ok FALSE)
            foreach(prefix IN LISTS allowed)
                string(FIND "${path}" "${prefix}" at)
                if(at EQUAL 0)
                    set(ok TRUE)
                endif()
            endforeach()
            # A header beside the file (no folder in the path) is always fine.
            if(NOT path MATCHES "/")
                set(ok TRUE)
            endif()
            if(NOT ok)
                file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
                list(APPEND violations "${rel}: #include \"${path}\"")
            endif()
        endforeach()
    endforeach()
    set(violations "${violations}" PARENT_SCOPE)
endfunction()

set(engineFree Contracts/ Simulation/ Session/ Interaction/ View/ Platform/Services/)
check_folder(Contracts Contracts/)
check_folder(Platform/Services Contracts/ Platform/Services/)
check_folder(Simulation Contracts/ Simulation/ Platform/Services/)
# Inside the battle library: the determinism kit needs nothing above it, navigation only the kit,
# content reading (JSON, scenario reader and validator) only navigation and the kit. The battle
# and the opponent AIs use each other (the battle hosts the AIs, which read the battle), so both
# may include every concern of the library.
check_folder(Simulation/Determinism Contracts/ Platform/Services/ Simulation/Determinism/)
check_folder(Simulation/Navigation Contracts/ Platform/Services/ Simulation/Determinism/
    Simulation/Navigation/)
check_folder(Simulation/Content Contracts/ Platform/Services/ Simulation/Determinism/
    Simulation/Navigation/ Simulation/Content/)
check_folder(Session Contracts/ Simulation/ Session/ Platform/Services/)
check_folder(Interaction ${engineFree})
# The view maths lie below the command layer: they see Contracts, the plain services and
# themselves.
check_folder(View Contracts/ Platform/Services/ View/)

# Engine-bound areas: the engine-free libraries, the engine stand-in, and their own folder.
check_folder(XR ${engineFree} Platform/ XR/)
check_folder(Presentation ${engineFree} Platform/ Presentation/)
# The table UI draws with the presentation's foundation.
check_folder(UI ${engineFree} Platform/ Presentation/ UI/)
# The cue tables, scheduler and mixes need no engine; only the two players meet it.
check_folder(Audio ${engineFree} Audio/ EXCEPT AudioCuePlayer AmbiencePlayer)
check_folder(Audio ${engineFree} Platform/ Audio/)
# The game host sees every library below it.
check_folder(App ${engineFree} Platform/ XR/ Presentation/ UI/ Audio/ App/)
# The chart's pure computations need no engine.
check_folder(Presentation/Chart/Pure ${engineFree} Presentation/Chart/Pure/)
# Nor does the layered terrain's geometry (field, tiles, colours, border, bridge layout); only its
# scene objects (tile meshes, view, border component, bridge kit, curtain) meet the engine.
check_folder(Presentation/Terrain ${engineFree} Presentation/Terrain/ Presentation/Chart/Pure/
    EXCEPT TerrainTileBuilder TerrainView TerrainBorder TerrainBridgeKit TerrainCurtain)

# The engine stand-in: Contracts and the plain services, and its own folders.
file(GLOB platformDirs LIST_DIRECTORIES true "${SOURCE_DIR}/Runtime/Platform/*")
foreach(dir IN LISTS platformDirs)
    get_filename_component(name "${dir}" NAME)
    if(IS_DIRECTORY "${dir}" AND NOT name STREQUAL "Services")
        check_folder(Platform/${name} Contracts/ Platform/)
    endif()
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "includes that cross the library layering:\n  ${text}")
endif()
message(STATUS "library layering holds")
