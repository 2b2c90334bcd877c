// Duskvane/Water: water: shallow to deep by the depth in texture channel 1, a normal map's ripple, lit by the key light.
#include "Include/Surface"
uniform vec4 _BaseColor;
uniform vec4 _WaterShallow;
uniform vec4 _WaterDeep;
uniform float _DeepWater;
uniform float _MetersPerLogical;
uniform sampler2D _WaterNormal;
uniform float _NormalStrength;
uniform sampler2D _FoamMap;
uniform vec4 _KeyLightDir;
uniform float _DvDiveLayer;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_Surface();
}
#else
void main()
{
    float depth = _DeepWater > 0.0 ? clamp(v_Uv1.y / _DeepWater, 0.0, 1.0) : 1.0;
    vec3 water = mix(_WaterShallow.rgb, _WaterDeep.rgb, depth) * _BaseColor.rgb;
    vec3 ripple = texture(_WaterNormal, v_Uv2.xy * max(_MetersPerLogical, 1e-3)).rgb * 2.0 - 1.0;
    vec3 lit = dv_Light(water, _KeyLightDir.xyz + ripple * _NormalStrength * 0.2, 0.55);
    dv_Target = dv_Clip(vec4(dv_Fog(lit), 1.0));
}
#endif
