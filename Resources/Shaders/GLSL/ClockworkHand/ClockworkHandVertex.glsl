// ClockworkHand/ClockworkHandVertex: the player's hand drawn in its vertex colours with a soft
// light, pulled towards the eye by the depth bias so that it wins against the table it touches.
DV_VARYING vec3 v_Normal;
DV_VARYING vec4 v_Color;
uniform float _DepthBiasM;

#ifdef DV_VERTEX_STAGE
void main()
{
    vec4 world = dv_ObjectToWorld * vec4(dv_Position, 1.0);
    vec3 toEye = dv_CameraPosition - world.xyz;
    float distanceToEye = length(toEye);
    if (distanceToEye > 1e-4)
    {
        world.xyz += toEye / distanceToEye * min(_DepthBiasM, distanceToEye * 0.5);
    }
    v_Normal = mat3(dv_ObjectToWorld) * dv_Normal;
    v_Color = dv_Color;
    gl_Position = dv_WorldToClip * world;
}
#else
void main()
{
    vec3 n = normalize(gl_FrontFacing ? v_Normal : -v_Normal);
    float light = 0.55 + 0.45 * max(dot(n, normalize(vec3(-0.35, 0.85, -0.4))), 0.0);
    dv_Target = vec4(v_Color.rgb * light, v_Color.a);
}
#endif
