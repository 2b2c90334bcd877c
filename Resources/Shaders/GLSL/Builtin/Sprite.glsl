// Builtin/Sprite: a blended sprite: colour times main texture times vertex colour.
#include "Include/Surface"
uniform vec4 _Color;
uniform sampler2D _MainTex;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_PlainSurface();
}
#else
void main()
{
    dv_Target = _Color * texture(_MainTex, v_Uv0.xy) * v_Color;
}
#endif
