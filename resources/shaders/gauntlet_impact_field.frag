#version 440
// The Gauntlet strike's distortion over the whole composed stage: a shock front that runs out from
// the impact centre as the strike progresses, pushing the pixels it passes outward (a ring of
// refraction) with a faint chromatic split and a brightening on its crest, and a short lens pull
// towards the centre right after the hit. It fades to nothing at progress 0 and 1 and at strength
// 0, so the stage is drawn as it is then. No pixel is taken from further than 36 points away.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 stageSize;    // points
    vec2 impactCentre; // points, from the stage's top-left corner
    float progress;    // of the strike, 0 … 1
    float strength;    // points of push at the crest; 0 leaves the stage as it is
};

layout(binding = 1) uniform sampler2D source;

const float maximumOffset = 36.0;

void main()
{
    vec2 p = qt_TexCoord0 * stageSize;
    vec2 d = p - impactCentre;
    float distance = length(d);
    vec2 direction = distance > 0.001 ? d / distance : vec2(0.0);
    float t = clamp(progress, 0.0, 1.0);

    // Zero at the start and at the end of the strike.
    float envelope = sin(3.14159265 * t) * (1.0 - 0.55 * t);
    float reach = length(stageSize);
    float front = (0.06 + 0.94 * sqrt(t)) * 0.62 * reach;
    float width = 42.0 + 120.0 * t;
    float crest = exp(-pow((distance - front) / width, 2.0));
    // Inside the front the space is pulled in a little, outside pushed: a lens ring.
    float wave = crest * sin((distance - front) / width * 3.14159265);
    float pull = exp(-distance / 180.0) * exp(-t * 9.0) * 0.6;

    vec2 offset = direction * strength * envelope * (wave - pull);
    offset = clamp(offset, vec2(-maximumOffset), vec2(maximumOffset));
    vec2 split = direction * min(abs(strength) * 0.12, 4.0) * envelope * crest;

    vec2 base = (p - offset) / stageSize;
    vec4 centre = texture(source, base);
    float red = texture(source, (p - offset - split) / stageSize).r;
    float blue = texture(source, (p - offset + split) / stageSize).b;
    vec4 colour = vec4(red, centre.g, blue, centre.a);
    // The crest catches the light.
    colour.rgb += vec3(0.55, 0.75, 1.0) * crest * envelope * 0.16 * colour.a;
    fragColor = colour * qt_Opacity;
}
