// Duskvane/FxFireball: a fireball: the base map's heat ramp over vertex colour, blended.
#include "Include/Surface"
uniform sampler2D _BaseMap;
uniform float _DvPivotRise;
uniform float _DvLayer;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec4 c = texture(_BaseMap, v_Uv0.xy) * v_Color;
    vec3 heat = mix(vec3(1.0, 0.35, 0.05), vec3(1.0, 0.95, 0.6), c.r);
    dv_Target = dv_Clip(vec4(heat * c.rgb, c.a));
}
#endif
