# Fails when an include goes the wrong way between the rooms of the tree.
#   cmake -DSOURCE_DIR=<tree> -P tests/layering.cmake
#
# The rooms, from the bottom up; a room may include its own files and those of the rooms below:
#   volume/                        the drive: a host directory, or a tree from an archive or image
#   platform/                      the emulated PC
#   core/                          the program's state, look and code positions
#   screen/ display/ mouse/        the program's lower rooms (none includes another)
#   viewer/                        the article viewer
#   app/                           the start-up and the menu
#   host/ (its own files)          what every host shares
#   host/headless/ host/terminal/ host/window/ host/web/
#                                  one host each; none includes another, and only cli/main.cpp
#                                  (which picks the host) includes the headless and terminal ones
# Tests, benchmarks and fuzz targets may include anything.

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(rank_volume -1)
set(rank_platform 0)
set(rank_core 1)
set(rank_screen 2)
set(rank_display 2)
set(rank_mouse 2)
set(rank_viewer 3)
set(rank_app 4)
set(rank_host 5)
set(rank_host/headless 6)
set(rank_host/terminal 6)
set(rank_host/window 6)
set(rank_host/web 6)

# The room of a path relative to the tree, or nothing for a path outside every room.
function(room_of path out)
  set(room "")
  foreach(candidate host/headless host/terminal host/window host/web host volume platform core screen display mouse viewer app)
    if(path MATCHES "^${candidate}/")
      set(room ${candidate})
      break()
    endif()
  endforeach()
  set(${out} "${room}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/volume/*.h ${SOURCE_DIR}/volume/*.cpp
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp
  ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp
  ${SOURCE_DIR}/screen/*.h ${SOURCE_DIR}/screen/*.cpp
  ${SOURCE_DIR}/display/*.h ${SOURCE_DIR}/display/*.cpp
  ${SOURCE_DIR}/mouse/*.h ${SOURCE_DIR}/mouse/*.cpp
  ${SOURCE_DIR}/viewer/*.h ${SOURCE_DIR}/viewer/*.cpp
  ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp
  ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/host/*.cpp)

set(faults "")
foreach(source ${sources})
  room_of(${source} from)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    room_of(${included} to)
    if(to STREQUAL "" OR to STREQUAL from)
      continue()
    endif()
    set(wrong FALSE)
    if(${rank_${to}} GREATER_EQUAL ${rank_${from}})
      set(wrong TRUE)
    endif()
    # The shared host files include a host's folder only where main picks the host.
    if(from STREQUAL "host" AND to MATCHES "^host/(headless|terminal)$" AND source STREQUAL "cli/main.cpp")
      set(wrong FALSE)
    endif()
    if(wrong)
      string(APPEND faults "  ${source} (${from}) includes ${included} (${to})\n")
    endif()
  endforeach()
endforeach()

if(NOT faults STREQUAL "")
  message(FATAL_ERROR "Includes that go the wrong way:\n${faults}")
endif()
list(LENGTH sources count)
message(STATUS "layering: ${count} files, every include goes one way")
