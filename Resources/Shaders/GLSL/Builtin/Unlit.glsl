// Builtin/Unlit: base colour times base map, no light.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;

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
    dv_Target = albedo;
#else
    dv_Target = vec4(albedo.rgb, 1.0);
#endif
}
#endif
