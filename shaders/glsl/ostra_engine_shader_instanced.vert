#version 430 core
// The game's instanced vertex shader: one model (40-byte vertices) drawn once per 16-byte instance, moved to
// the instance's (x, y) and scaled by its size in the object's space, then through the object, camera and
// projection matrices. It feeds the standard pixel shader; the instance colour takes the place of the vertex
// colour (mode word C = 1 applies it).

layout(std140, row_major, binding = 0) uniform ScreenData {
    mat4 camera;
    mat4 projection;
    vec4 eyePosition;
    vec4 backgroundColor;
    vec4 screenWords;
    vec4 screenWords2;
    vec4 lights[16];
};

layout(std140, row_major, binding = 1) uniform ObjectData {
    mat4 objectTransform;
    vec4 objectMultiplier;
    vec4 baseColor;
    vec4 clipRect;
    vec4 innerClipRect;
    vec4 modeWords;
    vec4 objectReserved;
};

layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inNormal;
layout(location = 3) in vec2 inTranslation; // per instance
layout(location = 4) in float inScale;
layout(location = 5) in uint inColor; // 0xRRGGBBAA, sRGB-encoded colour channels

out vec2 texCoord;
out vec4 worldPosition;
out vec4 vertexColor;

vec3 SrgbToLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

void main() {
    vec4 local = vec4(inPosition.xy * inScale + inTranslation, inPosition.z, 1.0);
    worldPosition = objectTransform * local;
    gl_Position = projection * (camera * worldPosition);
    texCoord = inTexCoord;
    vec4 unpacked = vec4((inColor >> 24) & 0xFFu, (inColor >> 16) & 0xFFu, (inColor >> 8) & 0xFFu, inColor & 0xFFu) / 255.0;
    vertexColor = vec4(SrgbToLinear(unpacked.rgb), unpacked.a);
}
