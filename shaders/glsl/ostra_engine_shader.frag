#version 430 core
// The standard pixel shader of the engine and the game: flat-shaded 2-D art under soft scene lights.
//
// Object words (slot 1):
//   base colour         multiplies everything the object draws.
//   clip rectangle      world-space (min x, max x, min y, max y): nothing is drawn outside it.
//   inner clip rect     inside it the object is opaque; between it and the clip rectangle the alpha falls
//                       linearly to 0, an anti-aliased edge (SetClipRects makes that band 0.00001 wide).
//   mode word A         0: multiply by the texture; 1: untextured.
//   mode word B         1 (with A = 0): the texture shapes only the alpha, keeping the colour (smoke sprites).
//   mode word C         1: multiply by the vertex colour (generated geometry, instance colours).
//   mode word D         exposure multiplier of this object; the backdrop's bands use 1 / exposure so that they
//                       show their palette colour exactly.
// Screen words (slot 0, per stage):
//   background colour   what the dim fades toward.
//   160, 164            reserved (16000, 16001), unused here.
//   dim (168)           0..1 blend of the result toward the background colour (start-up fade).
//   exposure (172)      brightness away from the lights.
//   light gain (176)    strength of the eight scene lights.
//   lights (192..)      eight (position, value) pairs: a light at (x, y) hovering z above the plane gives
//                       value.rgb * z^3 / (d^2 + z^2)^(3/2) at planar distance d (1 straight below, a soft pool
//                       around it); the first light with z <= 0 ends the list (it and those after it are off).
// The lit factor exposure * D + gain * lights is capped at 1, so lights bring colours up to their palette value
// and never wash them out; the stage's slot-3 lighting block is not read.

layout(std140, row_major, binding = 0) uniform ScreenData {
    mat4 camera;
    mat4 projection;
    vec4 eyePosition;
    vec4 backgroundColor;
    vec4 screenWords;  // reserved, reserved, dim, exposure
    vec4 screenWords2; // light gain, unused
    vec4 lights[16];   // position, value; eight times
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

layout(binding = 0) uniform sampler2D objectTexture;

in vec2 texCoord;
in vec4 worldPosition;
in vec4 vertexColor;

out vec4 fragColor;

// 1 at and beyond inner, 0 at outer, linear between; a band of no width is a step at outer.
float EdgeRamp(float x, float outer, float inner) {
    if (inner > outer) {
        return clamp((x - outer) / (inner - outer), 0.0, 1.0);
    }
    return (x >= outer) ? 1.0 : 0.0;
}

void main() {
    vec2 p = worldPosition.xy;
    if (p.x < clipRect.x || p.x > clipRect.y || p.y < clipRect.z || p.y > clipRect.w) {
        discard;
    }
    float coverage = EdgeRamp(p.x, clipRect.x, innerClipRect.x) * EdgeRamp(-p.x, -clipRect.y, -innerClipRect.y) *
                     EdgeRamp(p.y, clipRect.z, innerClipRect.z) * EdgeRamp(-p.y, -clipRect.w, -innerClipRect.w);

    vec4 color = baseColor;
    if (modeWords.z >= 0.5) {
        color *= vertexColor;
    }
    if (modeWords.x < 0.5) {
        vec4 texel = texture(objectTexture, texCoord);
        color *= (modeWords.y >= 0.5) ? vec4(1.0, 1.0, 1.0, texel.a) : texel;
    }

    // Leaving the loop at the first light that is off skips the rest: a software rasteriser runs both sides of a
    // branch for its whole block of pixels, but leaves a loop once every pixel has.
    vec3 light = vec3(0.0);
    for (int k = 0; k < 8; ++k) {
        vec4 position = lights[2 * k];
        float z = position.z;
        if (z <= 0.0) {
            break;
        }
        vec2 d = p - position.xy;
        float r2 = dot(d, d) + z * z;
        light += lights[2 * k + 1].rgb * (z * z * z) / (r2 * sqrt(r2));
    }
    vec3 lit = min(vec3(screenWords.w * modeWords.w) + screenWords2.x * light, vec3(1.0));
    vec3 rgb = mix(color.rgb * lit, backgroundColor.rgb, clamp(screenWords.z, 0.0, 1.0));
    fragColor = vec4(rgb, color.a * coverage);
}
