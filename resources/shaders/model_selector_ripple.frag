#version 440
// A ripple through a control: a ring spreads from the centre to beyond the corners over `duration`
// seconds and pushes the samples it passes outwards along its normal, fading as it goes. Sample
// offsets stay within `spread` points.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 capsuleSize;  // points
    float elapsed;     // seconds since the ripple began
    float amplitude;   // points; 0 leaves the picture as it is
    float duration;    // seconds
    float spread;      // the largest sample offset, in points
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec2 size = max(capsuleSize, vec2(1.0));
    vec2 position = qt_TexCoord0 * size;
    vec2 fromCentre = position - 0.5 * size;
    float distance = length(fromCentre);
    float progress = clamp(elapsed / max(duration, 0.001), 0.0, 1.0);
    float ringRadius = progress * 0.62 * length(size);
    float band = (distance - ringRadius) / spread;
    float ring = exp(-band * band) * (1.0 - progress) * sin(band * 3.14159265);
    vec2 direction = distance > 0.001 ? fromCentre / distance : vec2(0.0);
    vec2 offset = clamp(direction * ring * amplitude, vec2(-spread), vec2(spread));
    fragColor = texture(source, (position - offset) / size) * qt_Opacity;
}
