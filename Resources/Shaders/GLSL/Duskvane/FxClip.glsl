// Duskvane/FxClip: an effect sprite from a frame of a sheet, cut at half alpha, with rounded corners.
#include "Include/Surface"
uniform sampler2D _BaseMap;
uniform float _VertexPivot;
uniform float _DvPivotRise;
uniform float _DvLayer;
uniform float _Roundness;
uniform float _LightAmount;
uniform vec4 _FrameRect;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec2 uv = _FrameRect.xy + v_Uv0.xy * _FrameRect.zw;
    vec4 c = texture(_BaseMap, uv) * v_Color;
    vec2 d = abs(v_Uv0.xy * 2.0 - 1.0);
    float corner = length(max(d - vec2(1.0 - _Roundness), 0.0)) / max(_Roundness, 1e-4);
    if (c.a < 0.5 || (_Roundness > 0.0 && corner > 1.0))
    {
        discard;
    }
    vec3 lit = mix(c.rgb, dv_Light(c.rgb, vec3(-0.35, 0.85, -0.4), 0.4), _LightAmount);
    dv_Target = dv_Clip(vec4(lit, 1.0));
}
#endif
