// Duskvane/Vista: the far landscape around the table: a panorama by direction, turned by its yaw.
#include "Include/Surface"
uniform sampler2D _Pano;
uniform float _PanoStrength;
uniform float _PanoYaw;
uniform vec4 _BaseColor;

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
    vec3 pano = texture(_Pano, vec2(u, v)).rgb;
    dv_Target = vec4(mix(_BaseColor.rgb, pano * _BaseColor.rgb, clamp(_PanoStrength, 0.0, 1.0)), 1.0);
}
#endif
