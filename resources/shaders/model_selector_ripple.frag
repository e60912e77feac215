#version 440
// The model selector's ripple: a ring that runs outward from the centre over the ripple's 0.48 s,
// pushing the pixels it passes outward and fading as it goes. At time 0, at the end, and with an
// amplitude of 0 it samples every pixel where it lies, so the content is unchanged. The source is
// larger than the content by `margin` on every side, so that samples up to that far out exist.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;   // the drawn item, margins included
    float time;      // seconds since the change, 0 … 0.48
    float amplitude; // points; 0 leaves the content as it is
    float ringWidth; // the ring's width as a share of the distance to the corners
    float decay;     // how fast it fades
    float margin;    // the largest offset, points
};

layout(binding = 1) uniform sampler2D source;

const float duration = 0.48;

void main()
{
    vec2 p = qt_TexCoord0 * itemSize;
    vec2 centre = itemSize * 0.5;
    vec2 d = p - centre;
    float distance = length(d);
    float progress = clamp(time / duration, 0.0, 1.0);
    // Zero at the start and at the end of the ripple.
    float envelope = sin(3.14159265 * progress) * exp(-0.5 * decay * progress * progress);
    float reach = length(itemSize) * 0.5;
    float front = progress * reach;
    float ring = exp(-pow((distance - front) / max(ringWidth * reach, 0.001), 2.0));
    vec2 direction = distance > 0.001 ? d / distance : vec2(0.0);
    vec2 offset = direction * amplitude * envelope * ring;
    offset = clamp(offset, vec2(-margin), vec2(margin));
    fragColor = texture(source, (p - offset) / itemSize) * qt_Opacity;
}
