// Duskvane/TerrainLit: the map's layered terrain. The vertex colour carries the base tint,
// texture channel 0 the grass, sand, rock and road weights, channel 1 the water values (x: water
// flag, y: depth), channel 2 the logical (x, z) that the ground maps tile by. Strata bands mark
// the layer heights; with the curtain keyword the terrain's cut sides show the curtain profile.
#include "Include/Surface"
uniform sampler2D _GrassMap;
uniform sampler2D _SandMap;
uniform sampler2D _RockMap;
uniform sampler2D _RoadMap;
uniform vec4 _GrassRef;
uniform vec4 _SandRef;
uniform vec4 _RockRef;
uniform vec4 _RoadRef;
uniform vec4 _StrataLight;
uniform vec4 _StrataDark;
uniform float _StrataPeriod;
uniform vec4 _WaterShallow;
uniform vec4 _WaterDeep;
uniform float _DeepWater;
uniform float _MetersPerLogical;
uniform vec4 _KeyLightDir;
uniform vec4 _FingerFade;
uniform float _FadeFloor;
uniform float _FadeKeep;
uniform float _Curtain;
uniform sampler2D _CurtainProfile;
uniform vec4 _CurtainRect;
uniform vec4 _CurtainY;
uniform vec4 _CurtainDecode;
uniform vec4 _CurtainFaces;
uniform float _CurtainLift;
uniform float _CurtainEdge;
uniform float _CurtainFade;

#ifdef DV_VERTEX_STAGE
#ifdef DV_TERRAIN_CURTAIN
// The curtain's mesh holds placeholders: x the place along its face (0..1), y bottom 0 or top
// 1, z the face (south, north, west, east). The face runs along that edge of the window
// rectangle (logical metres) from the table up to the cut's top height in the profile, in the
// terrain's local frame (k board metres a logical metre), and grows up as the curtain fades in.
void dv_Curtain()
{
    float along = clamp(dv_Position.x, 0.0, 1.0);
    float top = dv_Position.y;
    int face = int(dv_Position.z + 0.5);
    vec4 r = _CurtainRect;
    vec2 p;
    vec3 normal;
    if (face == 0)
    {
        p = vec2(mix(r.x, r.z, along), r.y);
        normal = vec3(0.0, 0.0, -1.0);
    }
    else if (face == 1)
    {
        p = vec2(mix(r.x, r.z, along), r.w);
        normal = vec3(0.0, 0.0, 1.0);
    }
    else if (face == 2)
    {
        p = vec2(r.x, mix(r.y, r.w, along));
        normal = vec3(-1.0, 0.0, 0.0);
    }
    else
    {
        p = vec2(r.z, mix(r.y, r.w, along));
        normal = vec3(1.0, 0.0, 0.0);
    }
    float samples = max(_CurtainDecode.z, 2.0);
    vec2 texel = vec2((along * (samples - 1.0) + 0.5) / samples, (float(face) + 0.5) / 8.0);
    float height = textureLod(_CurtainProfile, texel, 0.0).r * _CurtainDecode.x + _CurtainDecode.y;
    float k = max(_MetersPerLogical, 1e-6);
    float bottom = _CurtainY.x;
    float cut = max(k * (height + _CurtainLift), bottom);
    float shown = face == 0 ? _CurtainFaces.x : face == 1 ? _CurtainFaces.y : face == 2 ? _CurtainFaces.z : _CurtainFaces.w;
    float y = mix(bottom, mix(bottom, cut, clamp(_CurtainFade, 0.0, 1.0)), top * step(0.5, shown));
    vec4 world = dv_ViewWorld(dv_ObjectToWorld * vec4(k * p.x, y, k * p.y, 1.0));
    v_World = world.xyz;
    v_Normal = mat3(dv_ObjectToWorld) * normal;
    v_Color = dv_Color;
    // Sand over rock, dry, tiled by the logical position; w: how far below the cut, locally.
    v_Uv0 = vec4(0.0, 0.35, 0.65, 0.0);
    v_Uv1 = vec4(0.0, 0.0, top, (1.0 - top) * (cut - bottom));
    v_Uv2 = vec4(p, 0.0, 0.0);
    gl_Position = dv_WorldToClip * world;
}
#endif

void main()
{
#ifdef DV_TERRAIN_CURTAIN
    if (_Curtain > 0.5)
    {
        dv_Curtain();
        return;
    }
#endif
    dv_Surface();
}
#else
void main()
{
    vec2 tile = v_Uv2.xy * max(_MetersPerLogical, 1e-3);
    vec4 w = max(v_Uv0, vec4(0.0));
    float total = max(w.x + w.y + w.z + w.w, 1e-4);
    vec3 ground = (texture(_GrassMap, tile).rgb * _GrassRef.rgb * w.x + texture(_SandMap, tile).rgb * _SandRef.rgb * w.y +
                   texture(_RockMap, tile).rgb * _RockRef.rgb * w.z + texture(_RoadMap, tile).rgb * _RoadRef.rgb * w.w) /
                  total;
    vec3 albedo = (w.x + w.y + w.z + w.w) > 1e-4 ? ground * v_Color.rgb : v_Color.rgb;
    vec3 n = normalize(v_Normal);
    if (_StrataPeriod > 0.0 && abs(n.y) < 0.5)
    {
        float band = step(0.5, fract(v_World.y / _StrataPeriod));
        albedo *= mix(_StrataLight.rgb, _StrataDark.rgb, band);
    }
    if (v_Uv1.x > 0.5)
    {
        float depth = _DeepWater > 0.0 ? clamp(v_Uv1.y / _DeepWater, 0.0, 1.0) : 1.0;
        albedo = mix(_WaterShallow.rgb, _WaterDeep.rgb, depth);
    }
    vec3 lit = dv_Light(albedo, _KeyLightDir.xyz, 0.4);
#ifdef DV_TERRAIN_CURTAIN
    // The curtain stands on the window's edge itself, so the window clip would eat it: it is
    // drawn whole, darker toward the table, with the cut's glowing line along its top.
    if (_Curtain > 0.5)
    {
        bool cutLine = v_Uv1.w < _CurtainEdge * max(_MetersPerLogical, 1e-6);
        dv_Target = cutLine ? vec4(_DvCutColor.rgb, 1.0) : vec4(lit * mix(0.6, 1.0, clamp(v_Uv1.z, 0.0, 1.0)), 1.0);
        return;
    }
#endif
    float finger = _FingerFade.z > 0.0 ? smoothstep(0.0, _FingerFade.z, distance(v_World.xz, _FingerFade.xy)) : 1.0;
    float keep = max(_FadeKeep, step(v_World.y, _FadeFloor));
    dv_Target = dv_Clip(vec4(dv_Fog(lit * mix(keep, 1.0, finger)), 1.0));
}
#endif
