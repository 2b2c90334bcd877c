// Duskvane/FxFireball: the large explosions' fireballs, one instance of a unit ball each. Each
// instance's _FxInstance entry is (age in seconds, variation, 0, 0): the ball boils outwards
// with a pattern shifted by the variation, and its colour runs from white heat through orange
// to dark smoke while it fades over its 1.2 s.
#include "Include/Surface"
uniform sampler2D _BaseMap;
uniform float _DvPivotRise;
uniform float _DvLayer;
uniform vec4 _FxInstance[12];
#include "Include/Fx"

// (age, variation, boil) of the instance.
DV_VARYING vec3 v_Fire;

const float Life = 1.2;

#ifdef DV_VERTEX_STAGE
void main()
{
    vec4 parameters = _FxInstance[clamp(gl_InstanceID, 0, 11)];
    float age = max(parameters.x, 0.0);
    float phase = parameters.y * 20.0 + age * 6.0;
    vec3 p = dv_Position;
    float boil = sin(dot(p, vec3(7.1, 5.3, 6.7)) + phase) * sin(dot(p, vec3(-4.3, 8.9, 3.1)) - phase * 0.7);
    vec4 world = dv_ObjectToWorld * vec4(p * (1.0 + 0.08 * boil), 1.0);
    dv_SurfaceAt(dvfx_Place(world, dv_ObjectToWorld * vec4(0.0, 0.0, 0.0, 1.0)));
    v_Fire = vec3(age, parameters.y, boil);
    gl_Position = dvfx_Bias(gl_Position, _DvLayer);
}
#else
void main()
{
    float t = clamp(v_Fire.x / Life, 0.0, 1.0);
    vec3 white = vec3(1.0, 0.95, 0.6);
    vec3 orange = vec3(1.0, 0.45, 0.1);
    vec3 smoke = vec3(0.16, 0.13, 0.11);
    float heat = clamp(1.0 - t + 0.25 * v_Fire.z, 0.0, 1.0);
    vec3 color = heat > 0.5 ? mix(orange, white, (heat - 0.5) * 2.0) : mix(smoke, orange, heat * 2.0);
    vec3 n = normalize(gl_FrontFacing ? v_Normal : -v_Normal);
    float facing = abs(dot(n, normalize(dv_CameraPosition - v_World)));
    color *= mix(0.55, 1.0, facing);
    float fade = 1.0 - smoothstep(0.55, 1.0, t);
    dv_Target = dv_Clip(vec4(color, fade * mix(0.6, 1.0, facing)));
}
#endif
