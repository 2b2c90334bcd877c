// Duskvane/ChartLit: the painted chart on its terraced relief and sea. The relief's vertex colours
// carry the surface flag (red: 0 on tops and the sea, 1 on walls and skirts) and the sheet value
// (blue: 1 at a wall's upper edge, 0 at its foot); the chart's alpha carries its edge code (0.5 on
// open ground, higher just inside a terrace's lower edge, lower where the next terrace rises).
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
    vec4 chart = texture(_MainTex, v_Uv0.xy);
    vec3 paper = _BaseColor.rgb * chart.rgb * (1.0 + 0.3 * (chart.a - 0.5));
    // Walls show the chart of the place where they stand, shaded toward their foot.
    vec3 albedo = mix(paper, paper * mix(0.55, 0.82, v_Color.b), v_Color.r);
    float band = _LayerHeight > 0.0 ? fract((v_World.y - _SeaLevel) / _LayerHeight) : 0.0;
    vec3 lit = dv_Light(albedo * (0.96 + 0.04 * band), _KeyLightDir.xyz, 0.4);
    float finger = _FingerFade.z > 0.0 ? smoothstep(0.0, _FingerFade.z, distance(v_World.xz, _FingerFade.xy)) : 1.0;
    float keep = max(_FadeKeep, step(v_World.y, _FadeFloor));
    dv_Target = dv_Clip(vec4(lit * mix(keep, 1.0, finger), 1.0));
}
#endif
