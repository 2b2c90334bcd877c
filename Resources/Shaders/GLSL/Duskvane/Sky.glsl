// Duskvane/Sky: the sky around the dive, drawn on a triangle whose positions are clip-space
// coordinates, so it covers the screen at the far plane and shows only where nothing nearer was
// drawn. A dusk gradient with the panorama over it (sampled by view direction and turned by the
// yaw in turns), a sun glow, and a dissolve that brings the sky in from the edges of the view
// before its centre.
uniform sampler2D _Pano;
uniform float _PanoStrength;
uniform float _PanoYaw;
uniform vec4 _SunDirection;
uniform float _SkyAlpha;
uniform vec4 _DissolveFocus;
DV_VARYING vec4 v_Far;

#ifdef DV_VERTEX_STAGE
void main()
{
    vec4 clip = vec4(dv_Position.xy, 1.0, 1.0);
    // The far-plane point behind each corner, kept homogeneous so it interpolates exactly.
    v_Far = inverse(dv_WorldToClip) * clip;
    gl_Position = clip;
}
#else
vec3 Gradient(vec3 d)
{
    const vec3 zenith = vec3(0.20, 0.27, 0.46);
    const vec3 high = vec3(0.52, 0.56, 0.66);
    const vec3 horizon = vec3(0.93, 0.74, 0.55);
    const vec3 below = vec3(0.45, 0.50, 0.46);
    float up = d.y;
    if (up < 0.0)
    {
        return mix(horizon, below, clamp(-up * 6.0, 0.0, 1.0));
    }
    vec3 c = mix(horizon, high, clamp(up * 3.0, 0.0, 1.0));
    return mix(c, zenith, clamp((up - 0.33) * 1.5, 0.0, 1.0));
}

void main()
{
    vec3 d = normalize(v_Far.xyz / v_Far.w - dv_CameraPosition);
    float u = atan(d.x, d.z) / 6.2831853 + 0.5 + _PanoYaw;
    float v = asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5;
    vec3 pano = textureLod(_Pano, vec2(fract(u), v), 0.0).rgb;
    vec3 sky = mix(Gradient(d), pano, clamp(_PanoStrength, 0.0, 1.0));
    if (dot(_SunDirection.xyz, _SunDirection.xyz) > 0.0)
    {
        float toward = max(dot(d, normalize(_SunDirection.xyz)), 0.0);
        sky += vec3(1.0, 0.80, 0.52) * (0.35 * pow(toward, 12.0) + 0.8 * pow(toward, 400.0));
    }
    float alpha = clamp(_SkyAlpha, 0.0, 1.0);
    if (dot(_DissolveFocus.xyz, _DissolveFocus.xyz) > 0.0)
    {
        // 0 straight ahead, 1 behind: the centre of the view holds back by the edge bias.
        float away = 0.5 - 0.5 * dot(d, normalize(_DissolveFocus.xyz));
        float hold = clamp(_DissolveFocus.w, 0.0, 0.99) * (1.0 - away);
        alpha = clamp((alpha - hold) / (1.0 - hold), 0.0, 1.0);
    }
    dv_Target = vec4(sky, alpha);
}
#endif
