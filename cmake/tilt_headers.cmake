# Include trees per target. No target exports the source root: each one lists the headers its
# users may include (PUBLIC) and the ones only its own sources see (PRIVATE). At configure time
# the lists become trees of symbolic links under build/include/<target>/{public,private}, spelled
# from the source root as the sources spell them ("engine/scene_graph/node.h"), so a layer that includes a
# header of a target it does not link is refused by the compiler ("No such file").
#
#   tilt_headers(<target> [PUBLIC <header>...] [PRIVATE <header>...] [INTERNALS <name>])
#
# Headers are relative to the calling CMakeLists.txt. INTERNALS <name> adds an interface target
# that also exports the private tree, for white-box tests and the bench only. A header that a
# PUBLIC header includes must be PUBLIC too. Adding or renaming a header: list it here, re-run
# the build (CMake re-configures by itself when a CMakeLists.txt changes).
set(TILT_INCLUDE_ROOT "${CMAKE_BINARY_DIR}/include")

function(tilt_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "INTERNALS" "PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tilt_headers(${target}): unexpected '${arg_UNPARSED_ARGUMENTS}'; "
      "list headers after PUBLIC or PRIVATE")
  endif()
  set(tree "${TILT_INCLUDE_ROOT}/${target}")
  file(REMOVE_RECURSE "${tree}")
  foreach(scope IN ITEMS PUBLIC PRIVATE)
    string(TOLOWER "${scope}" sub)
    file(MAKE_DIRECTORY "${tree}/${sub}")
    foreach(header IN LISTS arg_${scope})
      get_filename_component(source "${header}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      if(NOT EXISTS "${source}")
        message(FATAL_ERROR "tilt_headers(${target}): ${source} does not exist; "
          "headers are listed relative to ${CMAKE_CURRENT_SOURCE_DIR}")
      endif()
      file(RELATIVE_PATH spelled "${PROJECT_SOURCE_DIR}" "${source}")
      get_filename_component(parent "${tree}/${sub}/${spelled}" DIRECTORY)
      file(MAKE_DIRECTORY "${parent}")
      file(CREATE_LINK "${source}" "${tree}/${sub}/${spelled}" SYMBOLIC)
    endforeach()
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    if(arg_PRIVATE)
      message(FATAL_ERROR "tilt_headers(${target}): an interface target has no private headers")
    endif()
    target_include_directories(${target} INTERFACE "${tree}/public")
  else()
    target_include_directories(${target} PUBLIC "${tree}/public" PRIVATE "${tree}/private")
  endif()
  if(arg_INTERNALS)
    add_library(${arg_INTERNALS} INTERFACE)
    target_include_directories(${arg_INTERNALS} INTERFACE "${tree}/private")
    target_link_libraries(${arg_INTERNALS} INTERFACE ${target})
  endif()
endfunction()
