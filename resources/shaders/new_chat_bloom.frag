#version 440
// The new-chat stage's starfield with its bloom. Stars stream outward from the bloom centre at the
// warp phase (distance travelled, in idle-seconds); at the jump rate they stretch into streaks.
// The seismic charge (genie, charge) swells the bloom and flashes the core. Output is
// premultiplied; the item behind it draws the dark gradients.

layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;

layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec2 viewSize;      // points
    vec2 bloomCenter;   // points from the top-left corner
    vec2 topAnchor;     // points
    float stageTime;    // seconds
    float level;        // overall brightness of the bloom
    float contrast;     // 1, or 0.78 with increased contrast
    float warpPhase;    // idle-seconds travelled
    float warpJump;     // 0 idle .. 1 at the jump rate
    float genie;        // 0..1
    float charge;       // 0..1
    vec4 accentA;
    vec4 accentB;
    vec4 intensity;     // x: star density, y: brightness, z: streak length, w: depth layers
    float intensityScalar; // nebula and core glow
};

float hash12(vec2 p)
{
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

vec2 hash22(vec2 p)
{
    vec3 p3 = fract(vec3(p.xyx) * vec3(0.1031, 0.1030, 0.0973));
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.xx + p3.yz) * p3.zy);
}

float noise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash12(i), hash12(i + vec2(1.0, 0.0)), u.x),
               mix(hash12(i + vec2(0.0, 1.0)), hash12(i + vec2(1.0, 1.0)), u.x), u.y);
}

// One layer of stars on a polar grid around the centre: each cell holds at most one star whose
// distance from the centre grows with the phase, wrapping around.
float starLayer(vec2 rel, float layer, float maxRadius)
{
    float angle = atan(rel.y, rel.x);
    float radius = length(rel);
    float sectors = 90.0 + 40.0 * layer;
    float sector = floor((angle + 3.14159265) / 6.28318530718 * sectors);
    vec2 seed = vec2(sector, layer * 17.0);
    float density = clamp(0.35 * intensity.x, 0.05, 0.95);
    if (hash12(seed + 3.1) > density)
        return 0.0;
    vec2 h = hash22(seed);
    float speed = (0.045 + 0.05 * h.x) * (1.0 + 0.35 * layer);
    float travel = fract(h.y + warpPhase * speed);
    // Stars accelerate as they leave the centre.
    float starRadius = travel * travel * maxRadius;
    float starAngle = (sector + 0.5) / sectors * 6.28318530718 - 3.14159265;
    float angularDistance = abs(angle - starAngle) * radius;
    float streak = 1.0 + warpJump * 42.0 * intensity.z * travel;
    float along = radius - starRadius;
    float alongWidth = 1.1 * streak;
    float core = exp(-(angularDistance * angularDistance) / 1.1)
        * exp(-(along * along) / (alongWidth * alongWidth))
        * step(-alongWidth * 3.0, along) ;
    float fadeIn = smoothstep(0.02, 0.22, travel);
    return core * fadeIn * (0.55 + 0.45 * h.x) * intensity.y;
}

void main()
{
    vec2 p = qt_TexCoord0 * viewSize;
    vec2 rel = p - bloomCenter;
    float maxRadius = length(viewSize) * 0.75;

    // Stars, in as many depth layers as the intensity asks for.
    float stars = 0.0;
    int layers = int(clamp(intensity.w, 1.0, 6.0));
    for (int i = 0; i < 6; ++i) {
        if (i >= layers)
            break;
        stars += starLayer(rel, float(i), maxRadius) * (1.0 - 0.12 * float(i));
    }
    float twinkle = 0.85 + 0.15 * sin(stageTime * 1.7 + hash12(floor(p / 3.0)) * 6.28);
    vec3 starColor = mix(vec3(0.82, 0.9, 1.0), accentA.rgb, 0.25) * stars * twinkle;

    // The bloom: a soft glow around the centre in the two accents, swelling with the charge.
    float r = length(rel / vec2(1.0, 0.82));
    float bloomRadius = 170.0 + 60.0 * genie + 40.0 * warpJump;
    float bloom = exp(-(r * r) / (bloomRadius * bloomRadius)) * level;
    float core = exp(-(r * r) / (38.0 * 38.0)) * (0.25 + 0.9 * charge + 0.5 * intensityScalar) * level;
    float breathe = 0.92 + 0.08 * sin(stageTime * 0.6);
    vec3 bloomColor = mix(accentB.rgb, accentA.rgb, clamp(1.0 - r / bloomRadius, 0.0, 1.0)) * bloom * breathe * 0.55;
    vec3 coreColor = mix(accentA.rgb, vec3(1.0), 0.6) * core;

    // A faint nebula for the richer intensities.
    float n = noise(rel / 140.0 + vec2(stageTime * 0.015, 0.0)) * noise(rel / 60.0 - vec2(0.0, stageTime * 0.01));
    vec3 nebula = mix(accentB.rgb, accentA.rgb, n) * n * intensityScalar * 0.35 * level;

    // A glow from the top centre, where the window's bar sits.
    vec2 topRel = p - topAnchor;
    float top = exp(-dot(topRel, topRel) / (260.0 * 260.0)) * 0.08 * level;

    vec3 color = (starColor + bloomColor + coreColor + nebula + accentB.rgb * top) * contrast;
    float alpha = clamp(max(max(color.r, color.g), color.b), 0.0, 1.0);
    fragColor = vec4(min(color, vec3(alpha)), alpha) * qt_Opacity;
}
