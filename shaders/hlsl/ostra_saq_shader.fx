// The full-screen quad's shaders (entry points VS_SAQ, PS_SAQ): the built-in quad's corners are already in clip
// space; the pixel shader copies the stage's input texture.

Texture2D sourceImage : register(t0);
SamplerState sourceSampler : register(s0);

struct VertexInput {
    float4 position : POSITION;
    float2 texCoord : TEXCOORD;
    float4 normal : NORMAL;
};

struct PixelInput {
    float4 position : SV_Position;
    float2 texCoord : TEXCOORD0;
};

PixelInput VS_SAQ(VertexInput input) {
    PixelInput output;
    output.position = float4(input.position.xy, 0.0, 1.0);
    output.texCoord = float2(input.texCoord.x, 1.0 - input.texCoord.y);
    return output;
}

float4 PS_SAQ(PixelInput input) : SV_Target {
    return sourceImage.Sample(sourceSampler, input.texCoord);
}
