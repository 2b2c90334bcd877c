// Duskvane/PieceLit: a miniature: base and mask maps, team emission, key light and ambient, burnt and hover tints, cut open for the interior and the build progress.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform vec4 _Emission;
uniform sampler2D _BaseMap;
uniform sampler2D _NormalMap;
uniform sampler2D _MaskMap;
uniform float _ReliefScale;
uniform vec4 _KeyLightDir;
uniform float _Ambient;
uniform float _Burnt;
uniform float _Interior;
uniform vec4 _InteriorCut;
uniform vec4 _InteriorBand;
uniform float _BuildCut;
uniform float _TreadOffset;
uniform float _Hover;
uniform float _HoverFloor;
uniform float _AoOn;
uniform float _TreadStripe;
uniform float _TreadScale;
uniform float _Specular;
uniform float _Reflection;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    if (_BuildCut > 0.0 && v_Uv1.y > 1.0 - _BuildCut)
    {
        discard;
    }
    vec2 uv = v_Uv0.xy + vec2(0.0, _TreadOffset * _TreadScale * step(0.5, _TreadStripe));
    vec4 mask = texture(_MaskMap, uv);
    vec3 albedo = (_BaseColor * texture(_BaseMap, uv) * v_Color).rgb;
    float ao = mix(1.0, mask.g, _AoOn);
    vec3 lit = dv_Light(albedo, _KeyLightDir.xyz, clamp(_Ambient, 0.0, 1.0)) * ao;
    vec3 view = normalize(dv_CameraPosition - v_World);
    vec3 halfway = normalize(normalize(_KeyLightDir.xyz) + view);
    lit += vec3(_Specular * pow(max(dot(normalize(v_Normal), halfway), 0.0), 24.0)) + albedo * _Reflection * 0.1;
    lit = mix(lit, lit * vec3(0.18, 0.15, 0.13), clamp(_Burnt, 0.0, 1.0));
    lit += _Emission.rgb + vec3(0.25) * clamp(_Hover, 0.0, 1.0) * step(_HoverFloor, v_World.y);
    dv_Target = dv_Clip(vec4(dv_Fog(lit), 1.0));
}
#endif
