// Duskvane/BlobShadow: the soft dark disc under a miniature, blended over the ground.
#include "Include/Surface"
uniform vec4 _BaseColor;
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
    vec2 d = v_Uv0.xy * 2.0 - 1.0;
    float fade = clamp(1.0 - dot(d, d), 0.0, 1.0);
    dv_Target = dv_Clip(vec4(_BaseColor.rgb, _BaseColor.a * fade * v_Color.a));
}
#endif
