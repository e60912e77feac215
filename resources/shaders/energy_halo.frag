#version 440
// The energy halo: a glowing outline of a rounded rectangle (a capsule when the radius is half the
// height) with a bright spot sweeping around it. Drawn in item pixels around the shape's centre;
// the item is larger than the shape by `padding` on every side so the glow has room.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;      // the whole item, padding included
    vec2 shapeSize;     // the outlined shape
    float cornerRadius;
    vec4 baseColor;     // straight (not premultiplied) colours
    vec4 highlightColor;
    float lineWidth;
    float pulse;        // 0..1
    float phase;        // 0..1, where the sweep starts
    float shadowRadius; // 5 or 7
    vec2 outsetScale;
    float hugsShape;    // 1: the border lies on the shape, its glow tighter and not scaled
    float bare;         // 1: the sweep and its shadow alone (a ring), no glow and no inner line
};

float roundedBox(vec2 p, vec2 halfSize, float radius)
{
    float r = min(radius, min(halfSize.x, halfSize.y));
    vec2 q = abs(p) - halfSize + vec2(r);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

// Coverage of a stroke `width` wide centred on the outline, antialiased over one pixel.
float stroke(float distance, float width)
{
    return clamp(width * 0.5 + 0.5 - abs(distance), 0.0, 1.0);
}

// A soft falloff outside a stroke, standing in for a Gaussian blur of the given radius.
float blurred(float distance, float width, float radius)
{
    float outside = max(abs(distance) - width * 0.5, 0.0);
    return exp(-(outside * outside) / max(radius * radius * 0.5, 0.0001));
}

vec4 sweepColor(float t)
{
    // Five even stops: base .28, highlight .95, white .88, base .82, base .28.
    vec4 c0 = vec4(baseColor.rgb, 0.28);
    vec4 c1 = vec4(highlightColor.rgb, 0.95);
    vec4 c2 = vec4(1.0, 1.0, 1.0, 0.88);
    vec4 c3 = vec4(baseColor.rgb, 0.82);
    vec4 c4 = vec4(baseColor.rgb, 0.28);
    float s = t * 4.0;
    if (s < 1.0) return mix(c0, c1, s);
    if (s < 2.0) return mix(c1, c2, s - 1.0);
    if (s < 3.0) return mix(c2, c3, s - 2.0);
    return mix(c3, c4, s - 3.0);
}

vec4 over(vec4 top, vec4 bottom) // premultiplied
{
    return top + bottom * (1.0 - top.a);
}

void main()
{
    vec2 p = (qt_TexCoord0 - vec2(0.5)) * itemSize / outsetScale;
    vec2 halfSize = shapeSize * 0.5;

    bool hugs = hugsShape > 0.5;
    bool isBare = bare > 0.5;

    // Glow: a wider stroke, blurred and scaled up with the pulse (on the shape when it hugs it).
    vec2 glowScale = hugs ? vec2(1.0) : vec2(1.015 + 0.025 * pulse, 1.03 + 0.05 * pulse);
    float glowDistance = roundedBox(p / glowScale, halfSize, cornerRadius);
    float glowWidth = lineWidth + (hugs ? 1.2 : 2.2);
    float glowBlur = hugs ? 3.0 + 1.6 * pulse : 4.5 + 2.5 * pulse;
    float glow = isBare ? 0.0 : blurred(glowDistance, glowWidth, glowBlur) * (0.44 + 0.2 * pulse);
    vec4 color = vec4(baseColor.rgb, 1.0) * glow;

    // A hugging border is stroked inside the outline; the others are centred on it.
    float sweepWidth = isBare ? lineWidth : max(1.3, lineWidth);
    float distance = roundedBox(p, halfSize, cornerRadius) + (hugs ? sweepWidth * 0.5 : 0.0);

    // The sweep's shadow, then the sweep: an angular gradient that starts at the phase.
    float shadow = blurred(distance, sweepWidth, shadowRadius) * 0.7;
    color = over(vec4(baseColor.rgb, 1.0) * shadow, color);
    float angle = atan(p.y, p.x) / 6.28318530718;
    float t = fract(angle - phase);
    vec4 sweep = sweepColor(t);
    float sweepCoverage = stroke(distance, sweepWidth) * sweep.a;
    color = over(vec4(sweep.rgb, 1.0) * sweepCoverage, color);

    // A thin white inner line.
    float inner = isBare ? 0.0 : stroke(distance, 0.6) * (0.16 + 0.12 * pulse);
    color = over(vec4(1.0) * inner, color);

    fragColor = color * qt_Opacity;
}
