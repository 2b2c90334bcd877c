// Duskvane/ChartLit: the chart's layered relief: base map tinted by the layer height, lit by the key light, faded under the finger.
#include "Include/Surface"
uniform sampler2D _MainTex;
uniform sampler2D _BaseMap;
uniform vec4 _BaseColor;
uniform float _LayerHeight;
uniform float _SeaLevel;
uniform vec4 _KeyLightDir;
uniform float _UseMainLight;
uniform vec4 _FingerFade;
uniform float _FadeFloor;
uniform float _FadeKeep;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec4 albedo = _BaseColor * texture(_BaseMap, v_Uv0.xy) * texture(_MainTex, v_Uv0.xy) * v_Color;
    float band = _LayerHeight > 0.0 ? fract((v_World.y - _SeaLevel) / _LayerHeight) : 0.0;
    vec3 lit = dv_Light(albedo.rgb * (0.92 + 0.08 * band), _KeyLightDir.xyz, 0.4);
    float finger = _FingerFade.z > 0.0 ? smoothstep(0.0, _FingerFade.z, distance(v_World.xz, _FingerFade.xy)) : 1.0;
    float keep = max(_FadeKeep, step(v_World.y, _FadeFloor));
    dv_Target = dv_Clip(vec4(lit * mix(keep, 1.0, finger), 1.0));
}
#endif
