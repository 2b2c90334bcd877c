// Duskvane/DiveOverlay: the dive's screen veil on a triangle whose positions are clip-space
// coordinates, set at a plane _PlaneDepth metres ahead of the eye: the vignette darkens toward
// the edges of the view and the fade washes the whole view to a warm white.
DV_VARYING vec2 v_Screen;
uniform float _Vignette;
uniform float _Fade;
uniform float _PlaneDepth;

#ifdef DV_VERTEX_STAGE
void main()
{
    mat4 clipToWorld = inverse(dv_WorldToClip);
    vec4 far = clipToWorld * vec4(0.0, 0.0, 1.0, 1.0);
    vec3 ahead = normalize(far.xyz / far.w - dv_CameraPosition);
    vec4 plane = dv_WorldToClip * vec4(dv_CameraPosition + ahead * max(_PlaneDepth, 1e-3), 1.0);
    v_Screen = dv_Position.xy;
    gl_Position = vec4(dv_Position.xy, clamp(plane.z / plane.w, -1.0, 1.0), 1.0);
}
#else
void main()
{
    float edge = clamp(dot(v_Screen, v_Screen) * 0.5, 0.0, 1.0);
    float shade = clamp(_Vignette, 0.0, 1.0) * edge * edge;
    float fade = clamp(_Fade, 0.0, 1.0);
    float alpha = max(fade, shade);
    vec3 color = alpha > 0.0 ? vec3(1.0, 0.97, 0.92) * (fade / alpha) : vec3(0.0);
    dv_Target = vec4(color, alpha);
}
#endif
