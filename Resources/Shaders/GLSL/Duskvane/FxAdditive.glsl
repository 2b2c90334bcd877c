// Duskvane/FxAdditive: glowing sprites (flashes, exhaust, shockwaves, flares, pulses) added onto
// what is behind them. First channel (corner x, corner y, emissive, coverage), second the atlas
// rectangle, third the pivot; the colour is the tint with the intensity in its alpha.
#include "Include/Surface"
uniform sampler2D _BaseMap;
uniform float _VertexPivot;
uniform float _DvPivotRise;
uniform float _DvLayer;
#include "Include/Fx"

#ifdef DV_VERTEX_STAGE
void main()
{
    vec4 world = dv_ObjectToWorld * vec4(dv_Position, 1.0);
    vec4 pivot = dv_ObjectToWorld * vec4(_VertexPivot > 0.5 ? dv_Uv2.xyz : vec3(0.0), 1.0);
    dv_SurfaceAt(dvfx_Place(world, pivot));
    gl_Position = dvfx_Bias(gl_Position, _DvLayer);
}
#else
void main()
{
    vec4 c = dvfx_Atlas(_BaseMap, v_Uv0.xy, v_Uv1);
    float amount = c.a * clamp(v_Uv0.w, 0.0, 1.0) * v_Color.a;
    vec3 glow = c.rgb * v_Color.rgb * (1.0 + max(v_Uv0.z, 0.0));
    dv_Target = dv_Clip(vec4(glow, amount));
}
#endif
