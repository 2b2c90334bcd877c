// Duskvane/Sky: the sky around the dive: a panorama by direction with a sun glow, fading out by the sky alpha and the dissolve.
#include "Include/Surface"
uniform sampler2D _Pano;
uniform float _PanoStrength;
uniform float _PanoYaw;
uniform vec4 _SunDirection;
uniform float _SkyAlpha;
uniform vec4 _DissolveFocus;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    vec3 d = normalize(v_World - dv_CameraPosition);
    float u = atan(d.x, d.z) / 6.2831853 + 0.5 + _PanoYaw / 360.0;
    float v = asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5;
    vec3 sky = mix(vec3(0.55, 0.7, 0.9), texture(_Pano, vec2(u, v)).rgb, clamp(_PanoStrength, 0.0, 1.0));
    float sun = length(_SunDirection.xyz) > 0.0 ? pow(max(dot(d, normalize(_SunDirection.xyz)), 0.0), 64.0) : 0.0;
    float dissolve = _DissolveFocus.w > 0.0 ? smoothstep(0.0, _DissolveFocus.w, distance(v_World, _DissolveFocus.xyz)) : 1.0;
    dv_Target = vec4(sky + vec3(sun), clamp(_SkyAlpha, 0.0, 1.0) * dissolve);
}
#endif
