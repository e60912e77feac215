#version 440
// The reasoning energy track: a colour effect over the track's gradient. Bright bands flow from the
// leading edge towards the trailing one at the speed of the phase; a higher level makes them
// denser and brighter, and the purple weight warms their highlight towards pink. The phase is the
// only thing that moves it.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 itemSize;
    float phase;
    float level;        // 0..1
    float purpleWeight; // 0 blue, 1 purple
};

layout(binding = 1) uniform sampler2D source;

void main()
{
    vec4 base = texture(source, qt_TexCoord0);
    vec2 p = qt_TexCoord0 * itemSize;
    float height = max(itemSize.y, 1.0);
    // Two waves of different lengths drift at different speeds so the flow never looks tiled.
    float wavelength = mix(90.0, 46.0, level);
    float x = p.x / wavelength - phase * 0.35;
    float y = (p.y / height - 0.5) * 2.0;
    float wave = sin(6.2831853 * (x + 0.18 * sin(3.0 * y + phase * 0.5)));
    float second = sin(6.2831853 * (p.x / (wavelength * 1.7) - phase * 0.22) + 1.3);
    float band = smoothstep(0.35, 1.0, 0.6 * wave + 0.4 * second);
    // Brighter along the middle of the track, dimmer at its rims.
    float core = 1.0 - smoothstep(0.2, 1.0, abs(y));
    float strength = (0.10 + 0.32 * level) * band * core;
    vec3 highlight = mix(vec3(0.75, 0.95, 1.0), vec3(1.0, 0.78, 0.97), purpleWeight);
    vec3 color = base.rgb + highlight * strength * base.a;
    fragColor = vec4(min(color, vec3(base.a)), base.a) * qt_Opacity;
}
