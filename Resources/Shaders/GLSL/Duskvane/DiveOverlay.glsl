// Duskvane/DiveOverlay: the dive's screen veil on a quad before the eyes, darkening to the edges
// by the vignette and to black by the fade.
DV_VARYING vec2 v_Uv;
uniform float _Vignette;
uniform float _Fade;
uniform float _PlaneDepth;

#ifdef DV_VERTEX_STAGE
void main()
{
    v_Uv = dv_Uv0.xy;
    gl_Position = dv_WorldToClip * (dv_ObjectToWorld * vec4(dv_Position.xy, dv_Position.z * _PlaneDepth, 1.0));
}
#else
void main()
{
    vec2 d = v_Uv * 2.0 - 1.0;
    float edge = clamp(dot(d, d) * 0.5, 0.0, 1.0);
    float alpha = clamp(max(_Fade, _Vignette * edge), 0.0, 1.0);
    dv_Target = vec4(0.0, 0.0, 0.0, alpha);
}
#endif
