# The back end's GLSL shaders: compiled to SPIR-V by glslangValidator and embedded as C++
# arrays in kv_renderer_vk, so the program needs no shader file at run time.
find_program(KV_GLSLANG glslangValidator REQUIRED)

set(kv_vk_glsl_dir ${CMAKE_CURRENT_LIST_DIR}/glsl)
set(kv_vk_gen_dir ${CMAKE_CURRENT_BINARY_DIR}/vk_spirv)
file(MAKE_DIRECTORY ${kv_vk_gen_dir})

foreach(shader picture.vert picture.frag world.vert world.frag)
  string(REPLACE "." "_" stem ${shader})
  set(spv ${kv_vk_gen_dir}/${shader}.spv)
  set(cpp ${kv_vk_gen_dir}/${stem}.cpp)
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND ${KV_GLSLANG} -V --quiet -o ${spv} ${kv_vk_glsl_dir}/${shader}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${spv} -DOUTPUT=${cpp} -DSYMBOL=vk_spirv_${stem}
            -P ${CMAKE_CURRENT_LIST_DIR}/embed_spirv.cmake
    DEPENDS ${kv_vk_glsl_dir}/${shader} ${CMAKE_CURRENT_LIST_DIR}/embed_spirv.cmake
    COMMENT "Compiling shader ${shader}"
    VERBATIM)
  target_sources(kv_renderer_vk PRIVATE ${cpp})
endforeach()
