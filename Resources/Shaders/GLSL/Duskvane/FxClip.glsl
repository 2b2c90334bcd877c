// Duskvane/FxClip: the cut-out effects, in two forms chosen by _VertexPivot.
// 1, the sprite quads of the clip batch: first channel (corner x, corner y, emissive, coverage),
// second the atlas rectangle, third the quad's pivot; the colour is the tint with 255 - depth
// layer in its alpha. Falling coverage eats the sprite from its thin edges inwards.
// 0, the instanced solid meshes (missiles, shells, debris): first channel the baked zones (zone
// share, shade, hot flag, 1) with the zone colour in the vertex colour; each instance's colour
// in _FxColor tints the bare (skin) zone; the atlas's solid patch (_FrameRect) is their texture.
#include "Include/Surface"
uniform sampler2D _BaseMap;
uniform float _VertexPivot;
uniform float _DvPivotRise;
uniform float _DvLayer;
uniform float _Roundness;
uniform float _LightAmount;
uniform vec4 _FrameRect;
uniform vec4 _FxColor[120];
#include "Include/Fx"

// The instance colour of a solid mesh (white for sprites).
DV_VARYING vec4 v_Tint;

#ifdef DV_VERTEX_STAGE
void main()
{
    bool sprite = _VertexPivot > 0.5;
    vec4 world = dv_ObjectToWorld * vec4(dv_Position, 1.0);
    vec4 pivot = dv_ObjectToWorld * vec4(sprite ? dv_Uv2.xyz : vec3(0.0), 1.0);
    dv_SurfaceAt(dvfx_Place(world, pivot));
    v_Tint = sprite ? vec4(1.0) : _FxColor[clamp(gl_InstanceID, 0, 119)];
    gl_Position = dvfx_Bias(gl_Position, _DvLayer + (sprite ? dvfx_SpriteLayer(dv_Color.a) : 0.0));
}
#else
const vec3 KeyLight = vec3(-0.35, 0.85, -0.4);

vec3 Shade(vec3 albedo, float emissive)
{
    vec3 lit = mix(albedo, dv_Light(albedo, KeyLight, 0.4), _LightAmount);
    return mix(lit, albedo, clamp(emissive, 0.0, 1.0));
}

void main()
{
    if (_VertexPivot > 0.5)
    {
        vec2 corner = v_Uv0.xy;
        vec4 c = dvfx_Atlas(_BaseMap, corner, v_Uv1);
        vec2 d = abs(corner * 2.0 - 1.0);
        float rounded = length(max(d - vec2(1.0 - _Roundness), 0.0)) / max(_Roundness, 1e-4);
        float cut = mix(1.001, 0.5, clamp(v_Uv0.w, 0.0, 1.0));
        if (c.a < cut || (_Roundness > 0.0 && rounded > 1.0))
        {
            discard;
        }
        dv_Target = dv_Clip(vec4(Shade(c.rgb * v_Color.rgb, v_Uv0.z), 1.0));
        return;
    }
    vec4 solid = texture(_BaseMap, mix(_FrameRect.xy, _FrameRect.zw, 0.5));
    bool hot = v_Uv0.z > 0.5;
    bool skin = v_Uv0.x < 0.125;
    vec3 albedo = solid.rgb * v_Color.rgb * (skin ? v_Tint.rgb : vec3(1.0));
    dv_Target = dv_Clip(vec4(Shade(albedo, hot ? 1.0 : 0.0), 1.0));
}
#endif
