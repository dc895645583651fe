// The standard shaders of the engine and the game: 40-byte vertices through the object, camera and projection
// matrices (rows of column-vector matrices: the camera and projection transposed on the CPU, the object matrix
// stored as it is), flat-shaded 2-D art under soft scene lights. Entry points: VS_STANDARD, VS_SKINNED, PS.
//
// Object words (slot 1):
//   base colour         multiplies everything the object draws.
//   clip rectangle      world-space (min x, max x, min y, max y): nothing is drawn outside it.
//   inner clip rect     inside it the object is opaque; between it and the clip rectangle the alpha falls
//                       linearly to 0, an anti-aliased edge.
//   mode word A         0: multiply by the texture; 1: untextured.
//   mode word B         1 (with A = 0): the texture shapes only the alpha, keeping the colour (smoke sprites).
//   mode word C         1: multiply by the vertex colour (generated geometry, instance colours).
//   mode word D         exposure multiplier of this object.
// Screen words (slot 0): background colour (what the dim fades toward), two reserved words, dim (0..1 blend
// toward the background colour), exposure, light gain, and eight (position, value) light pairs: a light at (x, y)
// hovering z above the plane gives value.rgb * z^3 / (d^2 + z^2)^(3/2) at planar distance d; the first light with
// z <= 0 ends the list (it and those after it are off). The lit factor exposure * D + gain * lights is capped at 1.

cbuffer ScreenData : register(b0) {
    row_major float4x4 camera;
    row_major float4x4 projection;
    float4 eyePosition;
    float4 backgroundColor;
    float4 screenWords;  // reserved, reserved, dim, exposure
    float4 screenWords2; // light gain, unused
    float4 lights[16];   // position, value; eight times
};

cbuffer ObjectData : register(b1) {
    row_major float4x4 objectTransform;
    float4 objectMultiplier;
    float4 baseColor;
    float4 clipRect; // min x, max x, min y, max y
    float4 innerClipRect;
    float4 modeWords; // A, B, C, D
    float4 objectReserved;
};

Texture2D objectTexture : register(t0);
SamplerState objectSampler : register(s0);

struct VertexInput {
    float4 position : POSITION;
    float2 texCoord : TEXCOORD;
    float4 normal : NORMAL; // the vertex colour of generated shapes
};

struct SkinnedVertexInput {
    float4 position : POSITION;
    float2 texCoord : TEXCOORD;
    float4 normal : NORMAL;
    int4 boneIndices : BONE_INDICES;
    float4 boneWeights : BONE_WEIGHTS;
};

struct PixelInput {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
    float4 worldPosition : TEXCOORD1;
    float4 vertexColor : COLOR0;
};

// Some generated shapes write w = 0 (centres, thick lines); every vertex is a point. Written out in each entry
// point: the shader compiler of the Wine build does not call user functions.
PixelInput VS_STANDARD(VertexInput input) {
    PixelInput output;
    output.worldPosition = mul(objectTransform, float4(input.position.xyz, 1.0));
    output.position = mul(projection, mul(camera, output.worldPosition));
    output.texCoord = input.texCoord;
    output.vertexColor = input.normal;
    return output;
}

// Nothing in the game is skinned: without a bone palette the skinned vertices are placed as standard ones.
PixelInput VS_SKINNED(SkinnedVertexInput input) {
    PixelInput output;
    output.worldPosition = mul(objectTransform, float4(input.position.xyz, 1.0));
    output.position = mul(projection, mul(camera, output.worldPosition));
    output.texCoord = input.texCoord;
    output.vertexColor = input.normal;
    return output;
}

float4 PS(PixelInput input) : SV_Target {
    float2 p = input.worldPosition.xy;
    // Nothing shows outside the clip rectangle. The shader compiler of the Wine build knows no discard, so such
    // fragments are made fully transparent instead (blending leaves the target as it was).
    float inside = 1.0;
    if (p.x < clipRect.x || p.x > clipRect.y || p.y < clipRect.z || p.y > clipRect.w) {
        inside = 0.0;
    }
    // Per edge: 1 at and beyond the inner rectangle, 0 at the outer one, linear between; a band of no width is
    // a step at the outer edge.
    float4 distanceIn = float4(p.x - clipRect.x, clipRect.y - p.x, p.y - clipRect.z, clipRect.w - p.y);
    float4 band = float4(innerClipRect.x - clipRect.x, clipRect.y - innerClipRect.y, innerClipRect.z - clipRect.z,
                         clipRect.w - innerClipRect.w);
    float4 ramp = float4(1.0, 1.0, 1.0, 1.0);
    if (band.x > 0.0) {
        ramp.x = saturate(distanceIn.x / band.x);
    }
    if (band.y > 0.0) {
        ramp.y = saturate(distanceIn.y / band.y);
    }
    if (band.z > 0.0) {
        ramp.z = saturate(distanceIn.z / band.z);
    }
    if (band.w > 0.0) {
        ramp.w = saturate(distanceIn.w / band.w);
    }
    float coverage = inside * ramp.x * ramp.y * ramp.z * ramp.w;

    float4 color = baseColor;
    if (modeWords.z >= 0.5) {
        color *= input.vertexColor;
    }
    if (modeWords.x < 0.5) {
        float4 texel = objectTexture.Sample(objectSampler, input.texCoord);
        if (modeWords.y >= 0.5) {
            texel.rgb = float3(1.0, 1.0, 1.0);
        }
        color *= texel;
    }

    // Light k, at a constant index: the shader compiler of the Wine build cannot index constants in a loop.
#define ADD_LIGHT(k)                                                                                                \
    lightsOn = lightsOn && lights[2 * k].z > 0.0;                                                                   \
    if (lightsOn) {                                                                                                 \
        float z = lights[2 * k].z;                                                                                  \
        float2 d = p - lights[2 * k].xy;                                                                            \
        light += lights[2 * k + 1].rgb * (z * z * z) / pow(dot(d, d) + z * z, 1.5);                                \
    }
    float3 light = float3(0.0, 0.0, 0.0);
    bool lightsOn = true;
    ADD_LIGHT(0)
    ADD_LIGHT(1)
    ADD_LIGHT(2)
    ADD_LIGHT(3)
    ADD_LIGHT(4)
    ADD_LIGHT(5)
    ADD_LIGHT(6)
    ADD_LIGHT(7)
#undef ADD_LIGHT
    float3 lit = min(screenWords.w * modeWords.w + screenWords2.x * light, float3(1.0, 1.0, 1.0));
    float3 rgb = lerp(color.rgb * lit, backgroundColor.rgb, saturate(screenWords.z));
    return float4(rgb, color.a * coverage);
}
