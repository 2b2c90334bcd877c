// Shared by the effect shaders (after their uniforms): where the view shows an effect, and the
// depth bias that orders effects lying on one another.
#ifdef DV_VERTEX_STAGE
// With _DvProject off the effect stays where it is in the world. With _DvPivotRise on, every
// vertex moves as its pivot does, so a sprite or a small mesh keeps its shape while the picture
// flattens and rises; without it each vertex is folded on its own.
vec4 dvfx_Place(vec4 world, vec4 pivot)
{
    if (_DvProject < 0.5)
    {
        return world;
    }
    if (_DvPivotRise > 0.5)
    {
        return world + (dv_ViewWorld(pivot) - pivot);
    }
    return dv_ViewWorld(world);
}

// Pulls a clip-space position towards the eye by a number of depth quanta.
vec4 dvfx_Bias(vec4 clip, float quanta)
{
    const float quantum = 1e-5;
    clip.z -= quanta * quantum * clip.w;
    return clip;
}

// The depth layer a sprite's colour carries in its alpha byte (255 - layer).
float dvfx_SpriteLayer(float alpha)
{
    return clamp(floor(255.0 - alpha * 255.0 + 0.5), 0.0, 255.0);
}
#else
// The atlas texel of a sprite: its corner coordinates spread over the quad's rectangle.
vec4 dvfx_Atlas(sampler2D atlas, vec2 corner, vec4 rect)
{
    return texture(atlas, mix(rect.xy, rect.zw, corner));
}
#endif
