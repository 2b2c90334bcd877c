// Duskvane/ReliefLit: the map's raised relief: base colour and map, key light and ambient, faded under the finger; burnt, interior and hover tints as on pieces.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform vec4 _Emission;
uniform sampler2D _BaseMap;
uniform float _ReliefScale;
uniform vec4 _KeyLightDir;
uniform vec4 _FingerFade;
uniform float _FadeFloor;
uniform float _FadeKeep;
uniform float _Ambient;
uniform float _Burnt;
uniform float _Interior;
uniform vec4 _InteriorCut;
uniform vec4 _InteriorBand;
uniform float _BuildCut;
uniform float _TreadOffset;
uniform float _Hover;
uniform float _HoverFloor;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec3 albedo = (_BaseColor * texture(_BaseMap, v_Uv0.xy) * v_Color).rgb;
    vec3 lit = dv_Light(albedo, _KeyLightDir.xyz, clamp(_Ambient, 0.0, 1.0));
    lit = mix(lit, lit * vec3(0.18, 0.15, 0.13), clamp(_Burnt, 0.0, 1.0));
    lit += _Emission.rgb + vec3(0.2) * clamp(_Hover, 0.0, 1.0) * step(_HoverFloor, v_World.y);
    float finger = _FingerFade.z > 0.0 ? smoothstep(0.0, _FingerFade.z, distance(v_World.xz, _FingerFade.xy)) : 1.0;
    float keep = max(_FadeKeep, step(v_World.y, _FadeFloor));
    dv_Target = dv_Clip(vec4(lit * mix(keep, 1.0, finger), 1.0));
}
#endif
