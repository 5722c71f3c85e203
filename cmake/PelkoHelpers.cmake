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

# When a re-glob brings in a new file, AUTOMOC's up-to-date stamp does not notice it and a new "x.moc" include
# fails. Dropping the stamps at every configure makes AUTOMOC look again; it still skips files it has seen.
function(pelko_refresh_automoc target)
  file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
endfunction()
