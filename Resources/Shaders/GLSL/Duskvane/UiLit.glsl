// Duskvane/UiLit: the table UI's lit pieces: shell, accent and brass colours chosen by each
// vertex's surface code, lit by the key light, with the emission glowing from within by weight.
#include "Include/Surface"
#include "Include/UiShading"
uniform vec4 _BaseColor;
uniform vec4 _AccentColor;
uniform vec4 _Emission;
uniform vec4 _MetalColor;
uniform vec4 _KeyLightDir;

#ifdef DV_VERTEX_STAGE
void main()
{
    dv_UiSurface(_KeyLightDir.xyz);
}
#else
void main()
{
    dv_Target = vec4(dv_UiShade(_BaseColor.rgb, _AccentColor.rgb, _MetalColor.rgb, _Emission.rgb), 1.0);
}
#endif
