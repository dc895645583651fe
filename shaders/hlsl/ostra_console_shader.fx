// The console and UI shaders (entry points VS_CONSOLE, PS_CONSOLE): 32-byte screen-space vertices (px from the
// screen centre, y up), drawn in the vertex colour with the font atlas's coverage as alpha.

cbuffer ScreenData : register(b0) {
    row_major float4x4 camera;
    row_major float4x4 projection;
    float4 eyePosition;
    float4 backgroundColor;
    float2 depthRange;
    float2 reserved;
};

cbuffer ObjectData : register(b1) {
    float4 multiplier;
    float4 textureRect;
};

Texture2D fontAtlas : register(t0);
SamplerState atlasSampler : register(s0);

struct VertexInput {
    float2 position : POSITION;
    float2 texCoord : TEXCOORD;
    float4 color : COLOR;
};

struct PixelInput {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
    float4 vertexColor : COLOR0;
};

PixelInput VS_CONSOLE(VertexInput input) {
    PixelInput output;
    output.position = mul(projection, mul(camera, float4(input.position, 0.0, 1.0)));
    output.texCoord = input.texCoord;
    output.vertexColor = input.color;
    return output;
}

float4 PS_CONSOLE(PixelInput input) : SV_Target {
    float coverage = fontAtlas.Sample(atlasSampler, input.texCoord).r;
    return float4(input.vertexColor.rgb, input.vertexColor.a * coverage) * multiplier;
}
