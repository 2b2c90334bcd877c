// Duskvane/UiCameo: a unit's cameo on a plate: the cameo map's frame, desaturated as asked, on a team-coloured plate.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform vec4 _Color;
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
    dv_Surface();
}
#else
void main()
{
    vec2 local = (v_Uv0.xy - _PlateRect.xy) / max(_PlateRect.zw, vec2(1e-4));
    vec3 plate = _BaseColor.rgb * _Color.rgb * mix(vec3(1.0), _TeamColor.rgb, 0.5);
    vec3 color = plate;
    if (all(greaterThanEqual(local, vec2(0.0))) && all(lessThanEqual(local, vec2(1.0))))
    {
        vec3 cameo = texture(_CameoMap, _CameoRect.xy + local * _CameoRect.zw).rgb;
        float grey = dot(cameo, vec3(0.299, 0.587, 0.114));
        color = mix(vec3(grey), cameo, clamp(_Saturation, 0.0, 1.0));
    }
    dv_Target = vec4(dv_Light(color, _KeyLightDir.xyz, 0.5) + _Emission.rgb, 1.0);
}
#endif
