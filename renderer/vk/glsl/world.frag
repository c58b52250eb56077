#version 450
layout(set = 0, binding = 0) uniform sampler2D image;
layout(set = 1, binding = 0) uniform sampler2D lightmap;

// vkAlphaTest_t: 0 keeps every fragment, 1 alpha > 0, 2 alpha < 0.5, 3 alpha >= 0.5.
layout(constant_id = 0) const int alphaTest = 0;
// 0: the draw has no lightmap, so the second picture (white) is not read at all.
layout(constant_id = 1) const int lightmapped = 1;

layout(location = 0) in vec2 st;
layout(location = 1) in vec2 lightmapSt;
layout(location = 2) in vec4 color;

layout(location = 0) out vec4 outColor;

void main() {
    vec4 picture = texture(image, st) * color;
    if ((alphaTest == 1 && picture.a <= 0.0) || (alphaTest == 2 && picture.a >= 0.5) ||
        (alphaTest == 3 && picture.a < 0.5))
        discard;
    outColor = lightmapped != 0 ? picture * texture(lightmap, lightmapSt) : picture;
}
