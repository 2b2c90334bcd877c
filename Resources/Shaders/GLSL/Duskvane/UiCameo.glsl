// Duskvane/UiCameo: a cameo key's body, lit like Duskvane/UiLit: its accent zone is the plate
// behind the portrait, tinted towards the side's colour; the portrait from the cameo map covers
// the plate rectangle (x, z, width, depth in the cap's local metres); the whole key loses colour
// as the saturation falls.
#include "Include/Surface"
#include "Include/UiShading"
uniform vec4 _BaseColor;
uniform vec4 _AccentColor;
uniform vec4 _Emission;
uniform vec4 _MetalColor;
uniform vec4 _KeyLightDir;
uniform sampler2D _CameoMap;
uniform vec4 _CameoRect;
uniform vec4 _PlateRect;
uniform vec4 _TeamColor;
uniform float _Saturation;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_UiSurface(_KeyLightDir.xyz);
}
#else
void main()
{
    vec3 plate = mix(_AccentColor.rgb, _TeamColor.rgb, 0.35);
    vec2 local = (v_Local.xz - _PlateRect.xy) / max(_PlateRect.zw, vec2(1e-6));
    bool inside = all(greaterThanEqual(local, vec2(0.0))) && all(lessThanEqual(local, vec2(1.0)));
    vec3 albedo = dv_UiAlbedo(_BaseColor.rgb, plate, _MetalColor.rgb);
    // An all-zero portrait rectangle means the key has no portrait: the plate stays plain.
    if (inside && _CameoRect.z > 0.0 && _CameoRect.w > 0.0)
    {
        vec4 cameo = texture(_CameoMap, _CameoRect.xy + local * _CameoRect.zw);
        albedo = mix(albedo, cameo.rgb, cameo.a);
    }
    vec3 color = dv_UiLight(albedo, _MetalColor.rgb, _Emission.rgb);
    float grey = dot(color, vec3(0.2126, 0.7152, 0.0722));
    dv_Target = vec4(mix(vec3(grey), color, clamp(_Saturation, 0.0, 1.0)), 1.0);
}
#endif
