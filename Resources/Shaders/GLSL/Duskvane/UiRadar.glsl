// Duskvane/UiRadar: the radar screen: the main texture tinted, blended as the material says; the chart mode shows it unlit.
#include "Include/Surface"
uniform sampler2D _MainTex;
uniform vec4 _BaseColor;
uniform float _ChartMode;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec4 c = texture(_MainTex, v_Uv0.xy) * _BaseColor * v_Color;
    dv_Target = _ChartMode > 0.5 ? vec4(c.rgb, 1.0) : c;
}
#endif
