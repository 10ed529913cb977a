# parvolo_procedural_version(ROOT OUT_VAR): a generated source defining the procedural generators'
# version, a hash of their sources remade whenever one of them changes (cmake/HashSources.cmake).
# OUT_VAR names the source to add to a target. Used by the desktop build and the web build.
function(parvolo_procedural_version root out_var)
  file(GLOB srcs CONFIGURE_DEPENDS ${root}/content/procedural/*.cpp ${root}/content/procedural/*.h)
  list(JOIN srcs "|" list)
  set(out ${CMAKE_BINARY_DIR}/generated/ProceduralVersion.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} "-DSOURCES=${list}" -P ${root}/cmake/HashSources.cmake
    DEPENDS ${srcs} ${root}/cmake/HashSources.cmake
    COMMENT "Hashing the procedural generators" VERBATIM)
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
