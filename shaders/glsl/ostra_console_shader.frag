#version 430 core
// The console and UI pixel shader: the vertex colour with the font atlas's coverage as alpha.

layout(std140, row_major, binding = 1) uniform ObjectData {
    vec4 multiplier;
    vec4 textureRect;
};

layout(binding = 0) uniform sampler2D fontAtlas;

in vec2 texCoord;
in vec4 vertexColor;

out vec4 fragColor;

void main() {
    float coverage = texture(fontAtlas, texCoord).r;
    fragColor = vec4(vertexColor.rgb, vertexColor.a * coverage) * multiplier;
}
