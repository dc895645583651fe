#version 430 core
// The engine's standard pixel shader: the object's base colour, textured while mode word A is 0, cut to the
// object's clip rectangle in world units.

layout(std140, row_major, binding = 1) uniform ObjectData {
    mat4 objectTransform;
    vec4 objectMultiplier;
    vec4 baseColor;
    vec4 clipRect;           // min x, max x, min y, max y
    vec4 innerClipRect;
    vec4 modeWords;          // A, B, C, D
    vec4 objectReserved;
};

layout(binding = 0) uniform sampler2D objectTexture;

in vec2 texCoord;
in vec4 worldPosition;

out vec4 fragColor;

void main() {
    if (worldPosition.x < clipRect.x || worldPosition.x > clipRect.y || worldPosition.y < clipRect.z ||
        worldPosition.y > clipRect.w) {
        discard;
    }
    vec4 color = baseColor;
    if (modeWords.x < 0.5) {
        color *= texture(objectTexture, texCoord);
    }
    fragColor = color;
}
