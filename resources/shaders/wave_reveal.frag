#version 440
// Masks its source with a radial gradient around a point below the top centre: opaque up to
// `opaqueUntil` of the radius, transparent from `clearFrom`, linear in between.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float centerY;
    float radius;
    float opaqueUntil;
    float clearFrom;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 p = qt_TexCoord0 * itemSize;
    float d = length(p - vec2(itemSize.x * 0.5, centerY)) / max(radius, 0.0001);
    float mask = clamp((clearFrom - d) / max(clearFrom - opaqueUntil, 0.0001), 0.0, 1.0);
    fragColor = texture(source, qt_TexCoord0) * mask * qt_Opacity;
}
