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
  add_compile_options(-fsanitize=${PARVOLO_SANITIZER_LIST} -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=${PARVOLO_SANITIZER_LIST})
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
