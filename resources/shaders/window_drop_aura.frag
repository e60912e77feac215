#version 440
// The window's drop aura: a soft light around the window's edges and a glow that gathers where the
// pointer is, with slow ripples spreading from it. `intensity` fades the whole effect in and out;
// with `motion` 0 the ripples stand still. Colours are straight (not premultiplied).

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 areaSize;   // the glow layer, in points
    vec2 focusPoint; // where the glow gathers, in points from the top left
    float elapsed;   // seconds since the drag began
    float edgeWidth; // the width of the edge light, in points
    float intensity; // 0..1
    float motion;    // 1, or 0 under reduced motion
    vec4 lightBlue;
    vec4 deepBlue;
};

void main()
{
    vec2 p = qt_TexCoord0 * areaSize;

    // Edge light: strongest at the window's border, gone `edgeWidth` points in.
    float edge = min(min(p.x, areaSize.x - p.x), min(p.y, areaSize.y - p.y));
    float edgeGlow = exp(-edge / max(1.0, edgeWidth)) * 0.55;

    // Focus glow with rings spreading outwards.
    float d = length(p - focusPoint);
    float spot = exp(-d / 220.0) * 0.42;
    float ring = 0.5 + 0.5 * sin(d / 34.0 - elapsed * 3.2 * motion);
    spot *= 0.8 + 0.2 * ring;

    vec3 color = mix(deepBlue.rgb, lightBlue.rgb, clamp(spot * 1.6 + edgeGlow * 0.4, 0.0, 1.0));
    float alpha = clamp(edgeGlow + spot, 0.0, 0.85) * intensity;
    fragColor = vec4(color * alpha, alpha) * qt_Opacity;
}
