#version 430 core
// The standard vertex shader of the engine and the game: 40-byte vertices through the object, camera and
// projection matrices. Matrices arrive as rows of column-vector matrices (the camera and projection transposed
// on the CPU, the object matrix stored as it is). The constant-buffer words are described in the pixel shader.

layout(std140, row_major, binding = 0) uniform ScreenData {
    mat4 camera;
    mat4 projection;
    vec4 eyePosition;
    vec4 backgroundColor;
    vec4 screenWords;  // 160..175: two reserved words, dim, exposure
    vec4 screenWords2; // 176..191: light gain, three unused words
    vec4 lights[16];   // 192..447: eight (position, value) pairs
};

layout(std140, row_major, binding = 1) uniform ObjectData {
    mat4 objectTransform;
    vec4 objectMultiplier;
    vec4 baseColor;
    vec4 clipRect; // min x, max x, min y, max y
    vec4 innerClipRect;
    vec4 modeWords; // A, B, C, D
    vec4 objectReserved;
};

layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inNormal; // the vertex colour of generated shapes

out vec2 texCoord;
out vec4 worldPosition;
out vec4 vertexColor;

void main() {
    // Some generated shapes write w = 0 (centres, thick lines); every vertex is a point.
    worldPosition = objectTransform * vec4(inPosition.xyz, 1.0);
    gl_Position = projection * (camera * worldPosition);
    texCoord = inTexCoord;
    vertexColor = inNormal;
}
