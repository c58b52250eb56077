#version 450
layout(push_constant) uniform Push { mat4 viewProj; float colorScale; } pc;

layout(location = 0) in vec3 inPosition;
layout(location = 1) in vec2 inSt;
layout(location = 2) in vec2 inLightmapSt;
layout(location = 3) in vec4 inColor;

layout(location = 0) out vec2 st;
layout(location = 1) out vec2 lightmapSt;
layout(location = 2) out vec4 color;

void main() {
    st = inSt;
    lightmapSt = inLightmapSt;
    color = vec4(inColor.rgb * pc.colorScale, inColor.a);
    gl_Position = pc.viewProj * vec4(inPosition, 1.0);
}
