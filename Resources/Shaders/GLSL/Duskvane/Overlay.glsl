// Duskvane/Overlay: flat overlay marks on the board: base colour times base map, blended.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform sampler2D _BaseMap;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    dv_Target = dv_Clip(_BaseColor * texture(_BaseMap, v_Uv0.xy) * v_Color);
}
#endif
