# vx_library(name folder [DEPS dep...] [PRIVATE dep...] [NOQT] [FLAT])
# A static library from every .cpp under the folder (FLAT: only the folder itself, not its subfolders).
#
# The libraries are declared bottom up, one layer after the other, and a library may depend only on
# libraries declared before it: so the order of the declarations is the layering, and nothing can
# depend on a layer above it. DEPS (and PRIVATE, for what only the library's .cpp files need) name
# exactly what the library's includes use, our libraries and third-party ones alike; the layer check
# (cmake/CheckLayers.cmake) holds every file to that.
#
# Each library publishes its own folder only: its include root (<build>/layers/<name>) holds a link
# named like the folder (src/io is "io"), so "io/uIO.h" is found by the libraries that depend on vx_io
# and by nothing else.
set_property(GLOBAL PROPERTY VX_LIBRARIES "")

function(vx_library name folder)
  cmake_parse_arguments(ARG "NOQT;FLAT" "" "DEPS;PRIVATE" ${ARGN})
  get_property(declared GLOBAL PROPERTY VX_LIBRARIES)
  foreach(dep IN LISTS ARG_DEPS ARG_PRIVATE)
    if(dep MATCHES "^vx_" AND NOT dep IN_LIST declared)
      message(FATAL_ERROR "${name} hängt von ${dep} ab, das nicht unter ihm liegt: eine Bibliothek darf "
                          "nur Bibliotheken verwenden, die vor ihr erklärt sind.")
    endif()
  endforeach()

  if(ARG_FLAT)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  endif()

  # The include root: the folder under its name below src/.
  string(REGEX REPLACE "^src/" "" prefix ${folder})
  set(root ${CMAKE_BINARY_DIR}/layers/${name})
  get_filename_component(linkParent ${root}/${prefix} DIRECTORY)
  file(MAKE_DIRECTORY ${linkParent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${prefix} SYMBOLIC)

  if(sources)
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${root})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE})
    target_compile_definitions(${name} PUBLIC VELLUMIX_VERSION="${PROJECT_VERSION}")
    if(ARG_NOQT)
      set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE})
    target_compile_definitions(${name} INTERFACE VELLUMIX_VERSION="${PROJECT_VERSION}")
  endif()

  set_property(GLOBAL APPEND PROPERTY VX_LIBRARIES ${name})
  set_property(GLOBAL PROPERTY VX_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY VX_PREFIX_${name} ${prefix})
  set_property(GLOBAL PROPERTY VX_FLAT_${name} ${ARG_FLAT})
  set_property(GLOBAL PROPERTY VX_DEPS_${name} ${ARG_DEPS} ${ARG_PRIVATE})
endfunction()

# Writes the layer table (the libraries in their order, folders, dependencies, and where the headers of
# the Qt modules lie) and checks every file against it now; `ctest -L layers` checks again from the table.
function(vx_check_layers)
  get_property(libraries GLOBAL PROPERTY VX_LIBRARIES)
  set(table "# Written by CMake (cmake/VellumixLibrary.cmake): the layer table the layer check reads.\n")
  string(APPEND table "set(VX_SOURCE_DIR \"${CMAKE_SOURCE_DIR}\")\n")
  string(APPEND table "set(VX_LIBRARIES ${libraries})\n")
  foreach(name IN LISTS libraries)
    foreach(property FOLDER PREFIX FLAT DEPS)
      get_property(value GLOBAL PROPERTY VX_${property}_${name})
      string(APPEND table "set(VX_${property}_${name} \"${value}\")\n")
    endforeach()
  endforeach()
  # The folder of each Qt module's headers, so an include like <QWidget> is known as QtWidgets'.
  foreach(module Core Gui Widgets PrintSupport DBus)
    get_target_property(dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
      if(dir MATCHES "/Qt${module}$")
        string(APPEND table "set(VX_QT_HEADERS_Qt${module} \"${dir}\")\n")
      endif()
    endforeach()
  endforeach()
  set(tableFile ${CMAKE_BINARY_DIR}/LayerTable.cmake)
  file(WRITE ${tableFile} "${table}")
  set(VX_LAYER_TABLE ${tableFile} PARENT_SCOPE)

  include(${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  vx_layer_faults(${tableFile} faults)
  if(faults)
    list(JOIN faults "\n  " text)
    message(FATAL_ERROR "Schichtenprüfung: Includes passen nicht zu den Abhängigkeiten:\n  ${text}")
  endif()
endfunction()
