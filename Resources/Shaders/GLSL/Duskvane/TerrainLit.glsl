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
void main()
{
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
#ifdef DV_TERRAIN_CURTAIN
    if (_Curtain > 0.5 && abs(n.y) < 0.5)
    {
        vec2 p = (v_World.xz - _CurtainRect.xy) / max(_CurtainRect.zw, vec2(1e-4));
        float profile = texture(_CurtainProfile, p).r * _CurtainDecode.x + _CurtainDecode.y;
        float top = mix(_CurtainY.x, _CurtainY.y, profile) + _CurtainLift;
        float fade = _CurtainFade > 0.0 ? clamp((top - v_World.y) / _CurtainFade, 0.0, 1.0) : 1.0;
        albedo *= mix(1.0, 0.6, fade);
        if (abs(v_World.y - top) < _CurtainEdge)
        {
            albedo = _DvCutColor.rgb;
        }
    }
#endif
    vec3 lit = dv_Light(albedo, _KeyLightDir.xyz, 0.4);
    float finger = _FingerFade.z > 0.0 ? smoothstep(0.0, _FingerFade.z, distance(v_World.xz, _FingerFade.xy)) : 1.0;
    float keep = max(_FadeKeep, step(v_World.y, _FadeFloor));
    dv_Target = dv_Clip(vec4(lit * mix(keep, 1.0, finger), 1.0));
}
#endif
