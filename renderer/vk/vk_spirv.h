// renderer/vk/vk_spirv.h — the back end's shaders, compiled from glsl/ at build time and
// embedded so the program reads no shader file at run time.
#pragma once

#include <cstddef>
#include <cstdint>

struct vkSpirv_t {
    const uint32_t *code;
    size_t bytes;
};

extern const vkSpirv_t vk_spirv_picture_vert;
extern const vkSpirv_t vk_spirv_picture_frag;
extern const vkSpirv_t vk_spirv_world_vert;
extern const vkSpirv_t vk_spirv_world_frag;
