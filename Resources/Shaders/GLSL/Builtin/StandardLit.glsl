// Builtin/StandardLit: the older lit surface: colour times main texture, lit by the key light.
#include "Include/Surface"
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Metallic;
uniform float _Glossiness;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_PlainSurface();
}
#else
void main()
{
    vec4 albedo = _Color * texture(_MainTex, v_Uv0.xy) * v_Color;
    vec3 lit = dv_Light(albedo.rgb * (1.0 - 0.5 * _Metallic), vec3(-0.35, 0.85, -0.4), 0.35);
    dv_Target = vec4(lit + vec3(0.04 * _Glossiness), 1.0);
}
#endif
