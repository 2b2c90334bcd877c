// Builtin/Lit: the standard lit surface: base colour times base map, lit by the key light.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;
uniform float _Metallic;
uniform float _Smoothness;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_PlainSurface();
}
#else
void main()
{
    vec4 albedo = _BaseColor * texture(_BaseMap, v_Uv0.xy) * v_Color;
#ifdef _SURFACE_TYPE_TRANSPARENT
    float alpha = albedo.a;
#else
    float alpha = 1.0;
#endif
    vec3 lit = dv_Light(albedo.rgb * (1.0 - 0.5 * _Metallic), vec3(-0.35, 0.85, -0.4), 0.35);
    dv_Target = vec4(lit + vec3(0.04 * _Smoothness), alpha);
}
#endif
