// Shared by the table UI's lit shaders (after Include/Surface): the pieces lie on the real
// table, so they stay where they are in the world, and each vertex carries a four-byte surface
// code: r the ambient occlusion, g below half the accent zone, b below half the brass zone, a
// the weight of the glow from within.
DV_VARYING vec3 v_KeyLight;
DV_VARYING vec3 v_Local;

#ifdef DV_VERTEX_STAGE
// The key light is given in the piece's own space, so the look turns with the table.
void dv_UiSurface(vec3 keyLight)
{
    v_KeyLight = mat3(dv_ObjectToWorld) * keyLight;
    v_Local = dv_Position;
    dv_PlainSurface();
}
#else
// Zones are decided per fragment from the interpolated code, so a seam between two zones stays
// crisp across the triangles that straddle it.
float dv_UiAccent()
{
    return 1.0 - step(0.5, v_Color.g);
}

float dv_UiBrass()
{
    return 1.0 - step(0.5, v_Color.b);
}

// The colour of the piece's zone at this fragment: accent over brass over shell.
vec3 dv_UiAlbedo(vec3 shell, vec3 accent, vec3 metal)
{
    return mix(mix(shell, metal, dv_UiBrass()), accent, dv_UiAccent());
}

// An albedo lit by the key light and darkened by the occlusion, with a highlight that brass
// takes strongly and everything else faintly, and the glow from within added by its weight.
vec3 dv_UiLight(vec3 albedo, vec3 metal, vec3 emission)
{
    float isBrass = dv_UiBrass() * (1.0 - dv_UiAccent());
    float occlusion = clamp(v_Color.r, 0.0, 1.0);
    vec3 n = normalize(gl_FrontFacing ? v_Normal : -v_Normal);
    vec3 l = normalize(v_KeyLight);
    vec3 v = normalize(dv_CameraPosition - v_World);
    float diffuse = max(dot(n, l), 0.0);
    float highlight = pow(max(dot(n, normalize(l + v)), 0.0), mix(24.0, 48.0, isBrass)) * mix(0.06, 0.55, isBrass);
    vec3 sheen = highlight * mix(vec3(1.0), metal, isBrass);
    vec3 lit = (albedo * (0.4 + 0.6 * diffuse) + sheen) * occlusion;
    return lit + emission * clamp(v_Color.a, 0.0, 1.0);
}

vec3 dv_UiShade(vec3 shell, vec3 accent, vec3 metal, vec3 emission)
{
    return dv_UiLight(dv_UiAlbedo(shell, accent, metal), metal, emission);
}
#endif
