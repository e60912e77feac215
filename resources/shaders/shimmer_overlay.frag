#version 440
// A moving highlight drawn over a view's own pixels: a soft diagonal band of white that crosses the
// view as `phase` goes from 0 to 1. Arguments as the shimmer modifiers pass them: the phase, the
// view's size (at least 1 by 1), then the band's half width (0.5 of the view's width), its peak
// opacity (0.75), where it starts and ends as shares of the width (-1.1 and 2.1, so it enters and
// leaves fully outside the view) and its slant (1.0: the band leans by the view's height).

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float phase;
    vec2 viewSize;
    float bandWidth;
    float peakOpacity;
    float startX;
    float endX;
    float slant;
};

layout(binding = 1) uniform sampler2D mask;

void main()
{
    vec2 p = qt_TexCoord0 * viewSize;
    float centre = mix(startX, endX, phase) * viewSize.x;
    float offset = (p.x + (p.y - viewSize.y * 0.5) * slant) - centre;
    float halfWidth = max(bandWidth * viewSize.x * 0.5, 1.0);
    float strength = peakOpacity * (1.0 - smoothstep(0.0, halfWidth, abs(offset)));
    fragColor = vec4(1.0) * strength * texture(mask, qt_TexCoord0).a * qt_Opacity;
}
