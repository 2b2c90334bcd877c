// Duskvane/PassthroughMask: marks where the room shows through. It writes depth only (the
// backend keeps the colour beneath, which on the desktop is the simulated room).
#ifdef DV_VERTEX_STAGE
void main()
{
    gl_Position = dv_WorldToClip * (dv_ObjectToWorld * vec4(dv_Position, 1.0));
}
#else
void main()
{
    dv_Target = vec4(0.0);
}
#endif
