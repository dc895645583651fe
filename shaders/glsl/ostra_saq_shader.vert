#version 430 core
// The full-screen quad's vertex shader: the built-in quad's corners are already in clip space.

layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec2 inTexCoord;
layout(location = 2) in vec4 inNormal;

out vec2 texCoord;

void main() {
    gl_Position = vec4(inPosition.xy, 0.0, 1.0);
    texCoord = vec2(inTexCoord.x, 1.0 - inTexCoord.y);
}
