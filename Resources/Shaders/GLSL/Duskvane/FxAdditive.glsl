// Duskvane/FxAdditive: an effect sprite added onto what is behind it.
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
    dv_Target = dv_Clip(c);
}
#endif
