#version 430 core
// The console and UI vertex shader: 32-byte screen-space vertices (px from the screen centre, y up).

layout(std140, row_major, binding = 0) uniform ScreenData {
    mat4 camera;
    mat4 projection;
    vec4 eyePosition;
    vec4 backgroundColor;
    vec2 depthRange;
    vec2 reserved;
};

layout(location = 0) in vec2 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inColor;

out vec2 texCoord;
out vec4 vertexColor;

void main() {
    gl_Position = projection * (camera * vec4(inPosition, 0.0, 1.0));
    texCoord = inTexCoord;
    vertexColor = inColor;
}
