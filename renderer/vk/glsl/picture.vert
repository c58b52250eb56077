#version 450
// 2-D pictures: positions in window pixels, origin top-left, mapped straight to clip space
// (Vulkan's clip space already has y down).
layout(push_constant) uniform Push { vec2 pixelToClip; } pc;

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inSt;
layout(location = 2) in vec4 inColor;

layout(location = 0) out vec2 st;
layout(location = 1) out vec4 color;

void main() {
    st = inSt;
    color = inColor;
    gl_Position = vec4(inPosition * pc.pixelToClip - 1.0, 0.0, 1.0);
}
