// The game's instanced vertex shader (entry point VS_STANDARD_INSTANCED): one model (40-byte vertices) drawn
// once per 16-byte instance, moved to the instance's (x, y) and scaled by its size in the object's space, then
// through the object, camera and projection matrices. It feeds the standard pixel shader; the instance colour
// takes the place of the vertex colour (mode word C = 1 applies it).

cbuffer ScreenData : register(b0) {
    row_major float4x4 camera;
    row_major float4x4 projection;
    float4 eyePosition;
    float4 backgroundColor;
    float4 screenWords;
    float4 screenWords2;
    float4 lights[16];
};

cbuffer ObjectData : register(b1) {
    row_major float4x4 objectTransform;
    float4 objectMultiplier;
    float4 baseColor;
    float4 clipRect;
    float4 innerClipRect;
    float4 modeWords;
    float4 objectReserved;
};

struct VertexInput {
    float4 position : POSITION;
    float2 texCoord : TEXCOORD;
    float4 normal : NORMAL;
    float2 translation : TRANSLATION; // per instance
    float scale : SCALE;
    uint color : COLOR; // 0xRRGGBBAA, sRGB-encoded colour channels
};

struct PixelInput {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
    float4 worldPosition : TEXCOORD1;
    float4 vertexColor : COLOR0;
};

PixelInput VS_STANDARD_INSTANCED(VertexInput input) {
    PixelInput output;
    float4 local = float4(input.position.xy * input.scale + input.translation, input.position.z, 1.0);
    output.worldPosition = mul(objectTransform, local);
    output.position = mul(projection, mul(camera, output.worldPosition));
    output.texCoord = input.texCoord;
    float4 unpacked = float4((input.color >> 24) & 255, (input.color >> 16) & 255, (input.color >> 8) & 255,
                             input.color & 255) / 255.0;
    // sRGB to linear per channel (written out: the shader compiler of the Wine build has no user functions).
    float3 c = unpacked.rgb;
    float3 low = c / 12.92;
    float3 high = pow((c + 0.055) / 1.055, 2.4);
    float3 linearColor = high;
    if (c.r < 0.04045) {
        linearColor.r = low.r;
    }
    if (c.g < 0.04045) {
        linearColor.g = low.g;
    }
    if (c.b < 0.04045) {
        linearColor.b = low.b;
    }
    output.vertexColor = float4(linearColor, unpacked.a);
    return output;
}
