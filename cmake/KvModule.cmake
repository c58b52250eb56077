# Shared build settings and the one helper every folder uses to become a static library.

# Our own code builds without warnings, and every printf-like function has its formats checked.
set(KV_WARNINGS -Wall -Wextra -Wformat=2 -Werror -Wno-unused-parameter -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12's guesses, after inlining, report uninitialised members inside the standard library's
  # own headers (std::string and std::function in aggregates) that are not there; the certain
  # cases (-Wuninitialized) stay errors.
  list(APPEND KV_WARNINGS -Wno-maybe-uninitialized)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # At -O3 GCC 12 also reports overlapping copies and out-of-range reads inside std::string's
    # own code when it is inlined into ours, which it does not do.
    list(APPEND KV_WARNINGS -Wno-restrict -Wno-stringop-overread -Wno-free-nonheap-object)
  endif()
endif()

if(KV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
# ThreadSanitizer cannot share a process with AddressSanitizer, so it has a build of its own.
if(KV_TSAN)
  if(KV_SANITIZE)
    message(FATAL_ERROR "KV_TSAN and KV_SANITIZE exclude each other: configure a separate build for each")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# kv_module(NAME [DIRS dir...] [LIBS lib...])
# Builds every .c/.cpp below the listed folders (default: the calling folder) into a static,
# position-independent library named NAME. Files are found by glob so adding a source needs no
# edit here; re-run cmake (ninja does it by itself) when files are added.
function(kv_module name)
  cmake_parse_arguments(KV "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  if(NOT KV_DIRS)
    set(KV_DIRS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(srcs)
  foreach(d ${KV_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND srcs ${found})
  endforeach()
  foreach(ex ${KV_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// this module has no sources yet\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  if(KV_LIBS)
    target_link_libraries(${name} PUBLIC ${KV_LIBS})
  endif()
endfunction()

# kv_test(NAME DIR [LIBS lib...]): one GoogleTest program of every .cpp below DIR.
function(kv_test name)
  cmake_parse_arguments(KV "" "" "DIRS;LIBS" ${ARGN})
  set(srcs)
  foreach(d ${KV_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cpp)
    list(APPEND srcs ${found})
  endforeach()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${KV_WARNINGS})
  target_link_libraries(${name} PRIVATE ${KV_LIBS} kv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Where the tests find the source tree (fixture sources) and the built tools and libraries.
  target_compile_definitions(${name} PRIVATE
    KV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()

# kv_loader_cases(PREFIX SOURCE OUT_VAR "case:DEFINE[,DEFINE...]"...): one tiny shared library
# PREFIX_case of SOURCE per case, built with that case's definitions into this folder for a
# loader test to open by absolute path; OUT_VAR gets their targets.
function(kv_loader_cases prefix source out_var)
  set(targets)
  foreach(entry ${ARGN})
    string(REPLACE ":" ";" parts "${entry}")
    string(REPLACE "," ";" parts "${parts}")
    list(GET parts 0 name)
    list(REMOVE_AT parts 0)
    add_library(${prefix}_${name} SHARED ${source})
    target_compile_definitions(${prefix}_${name} PRIVATE ${parts})
    target_include_directories(${prefix}_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${prefix}_${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    list(APPEND targets ${prefix}_${name})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# kv_xvfb_test(NAME TARGET): runs the test program TARGET once more under a display of its own
# (xvfb-run) with the software Vulkan driver, for the window cases that skip without one.
function(kv_xvfb_test name target)
  find_program(KV_XVFB_RUN xvfb-run)
  if(NOT KV_XVFB_RUN OR NOT TARGET ${target})
    return()
  endif()
  # The driver wants a private runtime folder, or it complains on every start.
  set(runtime ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set(env SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=${runtime})
  set(lavapipe /usr/share/vulkan/icd.d/lvp_icd.x86_64.json)
  if(EXISTS ${lavapipe})
    list(APPEND env VK_ICD_FILENAMES=${lavapipe})
  endif()
  # xvfb-run's own default screen is 8 bits deep, which no Vulkan surface accepts; -noreset keeps
  # the server from resetting (and refusing connections) each time a test closes its last window.
  add_test(NAME ${name}
           COMMAND ${KV_XVFB_RUN} -a -s "-screen 0 1280x1024x24 -noreset" $<TARGET_FILE:${target}>)
  # Parallel xvfb-run -a starts race for a display number, so the window tests take turns.
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" RESOURCE_LOCK xvfb)
endfunction()


# Adds every immediate sub-folder that has a CMakeLists.txt, so a new module or test folder
# needs no edit of its parent.
function(kv_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
