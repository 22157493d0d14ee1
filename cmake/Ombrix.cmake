# Shared build helpers.

# Sources of one directory, so each concern is one file pair that needs no list edited when
# it is added. RECURSE takes the subsystem folders below it too.
function(ombrix_sources out dir)
  cmake_parse_arguments(S "RECURSE" "" "" ${ARGN})
  set(mode GLOB)
  if(S_RECURSE)
    set(mode GLOB_RECURSE)
  endif()
  file(${mode} found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Ninja learns what moc depends on from the previous moc run, and the moc step's other
# inputs are order-only, so a header that arrives later (a merge, a new class) would never
# be run through moc in an existing build tree. When a target's globbed sources change,
# drop its moc stamp so the next build runs moc again.
function(ombrix_track_sources target)
  get_target_property(sources ${target} SOURCES)
  list(SORT sources)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.sources)
  set(old "")
  if(EXISTS ${list_file})
    file(READ ${list_file} old)
  endif()
  if(NOT old STREQUAL "${sources}")
    file(WRITE ${list_file} "${sources}")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

set(OMBRIX_LAUNCHER ${CMAKE_SOURCE_DIR}/tests/support/run-with-services)

# ombrix_add_test(NAME SOURCES files... LIBS libs... SERVICES x11 dbus atspi keyring pulse)
# One executable per test file. The launcher starts, privately for that executable,
# the desktop services it names; the services are also its CTest labels ("unit" when none).
function(ombrix_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;SERVICES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  # Where the sources are, for tests that read a source file (compiler caches may rewrite
  # __FILE__ to a relative path).
  target_compile_definitions(${name} PRIVATE OMBRIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(services ${T_SERVICES})
  if(services)
    string(REPLACE ";" "," service_list "${services}")
    set(labels ${services})
  else()
    set(service_list "none")
    set(labels unit)
  endif()
  add_test(NAME ${name}
           COMMAND ${OMBRIX_LAUNCHER} --services ${service_list} -- $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300)
endfunction()

# Every "*_test.cpp" of a directory and its subsystem folders becomes one test, named after
# its path ("tests/core/protocol/PCM_test.cpp" is core_protocol_PCM_test). A file names the
# services it needs on a line of its own: "// services: x11 atspi".
#   LIBS        what every test of the directory links
#   LINUX_LIBS  added for a test that includes a platform/linux/ header: it runs code of the
#               directory's layer against a real desktop service
#   EXCLUDE     subfolders left to a call of their own, which links them differently
function(ombrix_glob_tests dir)
  cmake_parse_arguments(G "" "" "LIBS;LINUX_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  foreach(file ${tests})
    set(excluded FALSE)
    foreach(sub ${G_EXCLUDE})
      string(FIND "${file}" "${dir}/${sub}/" at)
      if(at EQUAL 0)
        set(excluded TRUE)
      endif()
    endforeach()
    if(excluded)
      continue()
    endif()
    get_filename_component(base ${file} NAME_WE)
    get_filename_component(file_dir ${file} DIRECTORY)
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${file_dir})
    string(REPLACE "/" "_" prefix "${rel}")
    file(STRINGS ${file} marker REGEX "^// services:" LIMIT_COUNT 1)
    set(services "")
    if(marker)
      string(REGEX REPLACE "^// services:[ ]*" "" services "${marker}")
      string(REGEX REPLACE "[ ]+" ";" services "${services}")
    endif()
    set(libs ${G_LIBS})
    file(STRINGS ${file} linux_include REGEX "^#include \"platform/linux/" LIMIT_COUNT 1)
    if(linux_include)
      list(APPEND libs ${G_LINUX_LIBS})
    endif()
    ombrix_add_test(${prefix}_${base} SOURCES ${file} LIBS ${libs} SERVICES ${services})
  endforeach()
endfunction()
