// Builtin/DistanceFieldText: glyph quads cut from the font's distance-field atlas. The atlas holds
// the distance to the outline (0.5 on it, more inside); coverage is the distance smoothed over
// about one screen pixel, so the edge stays sharp at any size. Positions arrive in world space;
// uv0.xy is the atlas point, uv0.z the bold thickening; the colour is the label's.
DV_VARYING vec4 v_Color;
DV_VARYING vec3 v_Uv;
uniform sampler2D dv_GlyphAtlas;

#ifdef DV_VERTEX_STAGE
void main()
{
    v_Color = dv_Color;
    v_Uv = dv_Uv0.xyz;
    gl_Position = dv_WorldToClip * vec4(dv_Position, 1.0);
}
#else
void main()
{
    float distance = texture(dv_GlyphAtlas, v_Uv.xy).r;
    float edge = 0.5 - v_Uv.z;
    float width = max(fwidth(distance) * 0.75, 1e-4);
    float coverage = smoothstep(edge - width, edge + width, distance);
    if (coverage <= 0.0)
    {
        discard;
    }
    dv_Target = vec4(v_Color.rgb, v_Color.a * coverage);
}
#endif
