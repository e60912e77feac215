#version 440
// The soft lower edge of streaming text's reveal mask, drawn over one band of the text: a pixel at
// y (in the text's coordinates, points, y downwards) shows fully above revealedHeight - feather,
// not at all from revealedHeight on, and fades smoothly in between.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float bandTop;
    float bandHeight;
    float revealedHeight;
    float revealFeather;
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    float y = bandTop + qt_TexCoord0.y * bandHeight;
    float mask = 1.0 - smoothstep(revealedHeight - revealFeather, revealedHeight, y);
    fragColor = texture(source, qt_TexCoord0) * mask * qt_Opacity;
}
