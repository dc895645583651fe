#version 430 core
// The full-screen quad's pixel shader: copies the stage's input texture.

layout(binding = 0) uniform sampler2D sourceImage;

in vec2 texCoord;

out vec4 fragColor;

void main() {
    fragColor = texture(sourceImage, texCoord);
}
