#version 430 core
// The engine's standard vertex shader: 40-byte vertices through the object, camera and projection matrices.
// Matrices arrive as rows of column-vector matrices (the camera and projection transposed by the engine).

layout(std140, row_major, binding = 0) uniform ScreenData {
    mat4 camera;
    mat4 projection;
    vec4 eyePosition;
    vec4 backgroundColor;
    vec4 screenWords;        // 160..175
    vec4 screenWords2;       // 176..191
    vec4 records[16];        // 192..447: eight position and value pairs
};

layout(std140, row_major, binding = 1) uniform ObjectData {
    mat4 objectTransform;
    vec4 objectMultiplier;
    vec4 baseColor;
    vec4 clipRect;           // min x, max x, min y, max y
    vec4 innerClipRect;
    vec4 modeWords;          // A, B, C, D
    vec4 objectReserved;
};

layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inNormal;

out vec2 texCoord;
out vec4 worldPosition;

void main() {
    worldPosition = objectTransform * inPosition;
    gl_Position = projection * (camera * worldPosition);
    texCoord = inTexCoord;
}
