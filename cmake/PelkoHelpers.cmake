# Sources are picked up by folder, so adding a file never needs an edit here.
function(pelko_glob_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Every file below resources/<prefix> becomes a Qt resource under :/<prefix>.
function(pelko_add_resource_folder target prefix)
  set(root "${PROJECT_SOURCE_DIR}/resources/${prefix}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${root}/*")
  if(NOT files)
    return()
  endif()
  qt_add_resources(${target} "pelko_${prefix}"
    PREFIX "/${prefix}"
    BASE "${root}"
    FILES ${files})
endfunction()
