# Shared build settings for every Parvolo target.
function(parvolo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(PARVOLO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# The sanitizer build: AddressSanitizer, UndefinedBehaviorSanitizer and float-to-integer
# overflow (not part of "undefined" in gcc or clang), every report fatal. The fuzz build uses the
# same list (fuzz/CMakeLists.txt).
set(PARVOLO_SANITIZER_LIST address,undefined,float-cast-overflow)
if(PARVOLO_SANITIZE)
  # -O1 as the sanitizers advise: the suite runs about twice as fast as at -O0, reports stay exact.
  add_compile_options(-O1 -fsanitize=${PARVOLO_SANITIZER_LIST} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  # Under the sanitizers' instrumentation GCC's maybe-uninitialized analysis reports values inside
  # std::regex and std::function that are set; the plain build keeps the warning.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=${PARVOLO_SANITIZER_LIST})
endif()

# CI's builds keep line tables only (-g1): sanitizer reports and backtraces keep their file and
# line, and a cold build on a small machine compiles and links much faster.
if(PARVOLO_LIGHT_DEBUG_INFO)
  foreach(v CMAKE_C_FLAGS_DEBUG CMAKE_CXX_FLAGS_DEBUG CMAKE_C_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_RELWITHDEBINFO)
    string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" ${v} "${${v}}")
  endforeach()
endif()

# CI compiles each target in batches of files (-DCMAKE_UNITY_BUILD=ON in .ci/run): a cold build on
# a two-core machine is several times faster, as the big headers are read and their templates
# compiled once a batch instead of once a file. A batch is one translation unit, so a name in a
# file's anonymous namespace must not repeat one of another file of the same target (the build
# says "redefinition of ... {anonymous}"); the test files that do are compiled alone (their list is
# in tests/CMakeLists.txt). Try it with PARVOLO_CMAKE_ARGS=-DCMAKE_UNITY_BUILD=ON.
# GCC's note that a type uses the anonymous namespace "of a header" is meaningless in a batch.
if(CMAKE_UNITY_BUILD)
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# A static library made of every .cpp below DIR (new files are picked up at the next build).
function(parvolo_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  parvolo_warnings(${name})
endfunction()

# Links the whole game into an executable, keeping every registration block
# (static initialisers in object files nothing else refers to).
function(parvolo_link_all target)
  add_dependencies(${target} game packages content engine)
  target_link_libraries(${target} PRIVATE
    -Wl,--whole-archive
    $<TARGET_FILE:game> $<TARGET_FILE:packages> $<TARGET_FILE:content> $<TARGET_FILE:engine>
    -Wl,--no-whole-archive
    game packages content engine)
endfunction()
