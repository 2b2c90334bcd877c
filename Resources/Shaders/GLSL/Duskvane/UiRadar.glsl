// Duskvane/UiRadar: the radar screen on the deck. Chart mode draws opaquely: the content quad
// (vertex alpha 1) shows the tinted chart texture, the bars (vertex alpha 0) are a bed in their
// vertex colour. Overlay mode draws the vertex colours blended as the material says.
#include "Include/Surface"
uniform sampler2D _MainTex;
uniform vec4 _BaseColor;
uniform float _ChartMode;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_PlainSurface();
}
#else
void main()
{
    vec4 c = texture(_MainTex, v_Uv0.xy) * _BaseColor * v_Color;
    if (_ChartMode > 0.5)
    {
        vec3 chart = mix(v_Color.rgb, c.rgb, clamp(v_Color.a, 0.0, 1.0));
        dv_Target = vec4(chart, 1.0);
    }
    else
    {
        dv_Target = c;
    }
}
#endif
