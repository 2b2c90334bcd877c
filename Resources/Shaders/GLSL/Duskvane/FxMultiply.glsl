// Duskvane/FxMultiply: an effect sprite that darkens what is behind it.
#include "Include/Surface"
uniform sampler2D _BaseMap;
uniform float _VertexPivot;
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
    dv_Target = dv_Clip(vec4(mix(vec3(1.0), c.rgb, c.a), 1.0));
}
#endif
