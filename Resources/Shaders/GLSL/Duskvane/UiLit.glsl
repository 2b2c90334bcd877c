// Duskvane/UiLit: the table's lit interface parts: base colour, accent and metal tints by vertex colour, key light.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform vec4 _Color;
uniform vec4 _AccentColor;
uniform vec4 _Emission;
uniform vec4 _MetalColor;
uniform vec4 _KeyLightDir;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec3 albedo = _BaseColor.rgb * _Color.rgb * v_Color.rgb;
    albedo = mix(albedo, _AccentColor.rgb, clamp(v_Uv0.z, 0.0, 1.0));
    albedo = mix(albedo, _MetalColor.rgb, clamp(v_Uv0.w, 0.0, 1.0));
    dv_Target = vec4(dv_Light(albedo, _KeyLightDir.xyz, 0.45) + _Emission.rgb, 1.0);
}
#endif
