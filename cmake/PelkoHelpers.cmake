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

# AUTOMOC's moc reads every Qt and standard library header a moc'd file reaches, which cost more than a second of
# CPU per header and test file. cmake/moc_project_includes.sh.in runs moc with only the project's include folders
# and falls back to the full run where that could change the generated code. Applied to every target below `dir`
# that uses AUTOMOC, so new targets need nothing.
option(PELKO_FAST_MOC "Run moc with the project's include folders only where the output stays the same" ON)
function(pelko_fast_automoc dir)
  if(NOT PELKO_FAST_MOC)
    return()
  endif()
  get_target_property(PELKO_REAL_MOC Qt6::moc IMPORTED_LOCATION)
  if(NOT PELKO_REAL_MOC)
    get_target_property(configs Qt6::moc IMPORTED_CONFIGURATIONS)
    list(GET configs 0 config)
    get_target_property(PELKO_REAL_MOC Qt6::moc IMPORTED_LOCATION_${config})
  endif()
  set(wrapper "${PROJECT_BINARY_DIR}/pelko-moc.sh")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_project_includes.sh.in" "${wrapper}" @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  _pelko_fast_automoc_in("${dir}" "${wrapper}")
endfunction()

function(_pelko_fast_automoc_in dir wrapper)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      set_property(TARGET ${target} PROPERTY AUTOMOC_EXECUTABLE "${wrapper}")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _pelko_fast_automoc_in("${subdir}" "${wrapper}")
  endforeach()
endfunction()

# A module of heavy code loaded on first use (src/core/module_loader.h): every source below `folder` (relative to
# src/) becomes pelko_<name>.so in lib/pelko of the build folder, which the program and the tests find beside their
# own folders. A module links only Qt Core and its libraries, never the program's code: it must not hold undefined
# symbols. A file named *_main.cpp there is a helper program of the module's (pelko_add_module_program).
set(PELKO_MODULE_FOLDER "lib/pelko")
function(pelko_add_module name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "_main\\.cpp$")
  set(target pelko_${name}_module)
  add_library(${target} MODULE ${sources})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME pelko_${name}
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${PELKO_MODULE_FOLDER}"
    AUTOMOC OFF
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE Qt6::Core ${ARGN})
  target_link_options(${target} PRIVATE -Wl,-z,defs)
  install(TARGETS ${target} LIBRARY DESTINATION "${PELKO_MODULE_FOLDER}")
  set_property(GLOBAL APPEND PROPERTY PELKO_MODULES ${target})
endfunction()

# A helper program of a module, for work its caller must be able to end from outside (ModuleLoader::programPath):
# `source` (relative to src/) becomes pelko-<name> in the module folder, built and installed with the modules. Like a
# module it links Qt Core and the libraries named, never the program's code, and loads its module as a library.
function(pelko_add_module_program name source)
  set(target pelko_${name}_program)
  add_executable(${target} "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME pelko-${name}
    RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${PELKO_MODULE_FOLDER}"
    AUTOMOC OFF)
  target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
  target_link_libraries(${target} PRIVATE Qt6::Core ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION "${PELKO_MODULE_FOLDER}")
  set_property(GLOBAL APPEND PROPERTY PELKO_MODULES ${target})
endfunction()
