# The layer boundaries of the build, read from an inputs file (OMBRIX_BOUNDARY_INPUTS) that
# sets these lists:
#   OMBRIX_CORE_SOURCES, OMBRIX_APP_SOURCES  sources that include no platform/linux/ header: the
#                                            core's, and the application's with its entry point
#                                            and the headers of the composition in
#                                            src/app/desktop/ (its .cpp files build the Linux
#                                            implementations)
#   OMBRIX_CORE_LINKS, OMBRIX_SUPPORT_LINKS  what the core and the core tests' support library
#                                            link, transitively: nothing with a GUI
#   OMBRIX_APP_LINKS                         what the application library links, transitively:
#                                            none of OMBRIX_LINUX_LIBS (the Linux library and
#                                            its system libraries)
# The configure step writes the inputs of the real tree and includes this file
# (cmake/Boundary.cmake); tests run it on their own inputs with
#   cmake -DOMBRIX_BOUNDARY_INPUTS=<file> -P cmake/CheckBoundary.cmake
# Every violation is listed, then it fails.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

function(ombrix_check_boundary inputs)
  include(${inputs})
  set(violations "")
  set(CORE ombrix_core)
  set(SUPPORT ombrix_testsupport)
  set(APP ombrix_app)

  foreach(part CORE SUPPORT)
    foreach(lib ${OMBRIX_${part}_LINKS})
      if(lib MATCHES "Gui|Widgets|Multimedia|Quick")
        list(APPEND violations "${${part}} links ${lib}: the core and its tests link nothing with a GUI")
      endif()
    endforeach()
  endforeach()

  foreach(part CORE APP)
    foreach(lib ${OMBRIX_${part}_LINKS})
      if(lib IN_LIST OMBRIX_LINUX_LIBS)
        list(APPEND violations "${${part}} links ${lib}: only the composition in src/app/desktop/ links the Linux implementations")
      endif()
    endforeach()
    foreach(file ${OMBRIX_${part}_SOURCES})
      file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*platform/linux/")
      foreach(line ${includes})
        string(STRIP "${line}" line)
        list(APPEND violations "${file}: ${line}: only src/app/desktop/ and src/platform/linux/ include the Linux implementations")
      endforeach()
    endforeach()
  endforeach()

  if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "The layer boundaries are crossed:\n  ${text}")
  endif()
endfunction()

if(NOT DEFINED OMBRIX_BOUNDARY_INPUTS)
  message(FATAL_ERROR "CheckBoundary.cmake needs -DOMBRIX_BOUNDARY_INPUTS=<inputs file>")
endif()
ombrix_check_boundary(${OMBRIX_BOUNDARY_INPUTS})
