// Builtin/StandardUnlit: the older unlit surface: colour times main texture.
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
    dv_Target = vec4((_Color * texture(_MainTex, v_Uv0.xy) * v_Color).rgb, 1.0);
}
#endif
