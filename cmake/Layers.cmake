# Each layer folder owns its CMakeLists.txt; a parent only lists the
# folders it may hold, so a layer that does not exist yet is skipped.
function(add_existing_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
