# ylib_library(<name> SOURCES ... [DEPS ...] [SYSTEM ...])
#   One static library per folder. The target is named after the folder with
#   '/' replaced by '_' (gfx/bitmap -> gfx_bitmap).
function(ylib_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;SYSTEM" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # A batch shares the inline functions of the headers its files include:
  # the code for them is made once instead of once per file. (The vector
  # primitives compile file by file: their bits must not depend on what
  # else shares a unit.)
  if(YLIB_UNITY_LIBS)
    ylib_unity_batches(${name} ${A_SOURCES})
  endif()
  if(A_DEPS OR A_SYSTEM)
    target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_SYSTEM})
  endif()
endfunction()

# How long CTest lets a test program run before it counts as hung: the
# longest programs take up to ten minutes on a busy machine, and must pass on
# one ten times slower.
set(YLIB_TEST_TIMEOUT 6000)

# ylib_test(<name> SOURCES ... [DEPS ...])
#   One GoogleTest program per library, registered with CTest as a single test.
#   Every test case runs in its own temporary folder (see tests/support).
function(ylib_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ytest_support ${A_DEPS})
  # A test program is a test form: its hooks are read as root too.
  target_link_libraries(${name} PRIVATE ylib_test_hooks)
  # Test sources are assertions around calls into the libraries: without
  # optimisation they compile in half the time, and the libraries they
  # exercise keep the build type's optimisation.
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${name} PRIVATE -O0)
  endif()
  # The test framework's headers make up most of a test file's compile time:
  # compiled in batches, a program parses them a few times instead of once
  # per file. ./test builds so; the default build keeps one object per file,
  # which shows a missing include.
  if(YLIB_UNITY_TESTS)
    ylib_unity_batches(${name} ${A_SOURCES})
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT ${YLIB_TEST_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(YLIB_TSAN)
    list(APPEND A_LABELS tsan)
  endif()
  if(A_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  endif()
endfunction()

# ylib_unity_batches(<target> <sources>...): compiles the sources in batches of
# files that cannot change each other's meaning (tools/unitybatches.py); the
# rest compile alone. A changed source regroups them at the next build.
function(ylib_unity_batches target)
  set(sources)
  foreach(source IN LISTS ARGN)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  execute_process(COMMAND ${YLIB_PYTHON} ${CMAKE_SOURCE_DIR}/tools/unitybatches.py ${YLIB_UNITY_BATCH} ${sources}
                  OUTPUT_VARIABLE batches RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "tools/unitybatches.py failed for ${target}")
  endif()
  string(REPLACE "\n" ";" batches "${batches}")
  foreach(line IN LISTS batches)
    if(line MATCHES "^([0-9]+) (.+)$")
      set_source_files_properties(${CMAKE_MATCH_2} PROPERTIES UNITY_GROUP ${target}_${CMAKE_MATCH_1})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A batched file counts as a header, whose fixtures in anonymous namespaces
  # the compiler would flag on every test.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sources})
endfunction()

# Links a static library whole, for objects that register themselves.
function(ylib_link_whole target lib)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
endfunction()

# ylib_glob_library(<name> [DEPS ...] [SYSTEM ...])
#   A folder library made of every .cpp beside its CMakeLists.txt, for folders
#   that several people fill at once. Does nothing while the folder has no source.
function(ylib_glob_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    ylib_library(${name} SOURCES ${sources} ${ARGN})
  endif()
endfunction()

# ylib_glob_test(<name> [DEPS ...]): the test program made of every .cpp beside it.
function(ylib_glob_test name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    ylib_test(${name} SOURCES ${sources} ${ARGN})
  endif()
endfunction()
