// Shared by the surface shaders: the vertex outputs, a key light and the view globals that fold
// the map into the flat picture, raise it, and clip it to the view window.
DV_VARYING vec3 v_World;
DV_VARYING vec3 v_Normal;
DV_VARYING vec4 v_Color;
DV_VARYING vec4 v_Uv0;
DV_VARYING vec4 v_Uv1;
DV_VARYING vec4 v_Uv2;

uniform mat4 _DvWorldToBoard;
uniform mat4 _DvBoardToWorld;
uniform mat4 _DvFlatten;
uniform vec4 _DvWindow;
uniform vec4 _DvView;
uniform vec4 _DvClip;
uniform float _DvProject;
uniform vec4 _DvCutColor;

// The world point as the view shows it: flattened in the picture, raised with the rise wave.
vec4 dv_ViewWorld(vec4 world)
{
    vec4 board = _DvWorldToBoard * world;
    vec4 flattened = _DvFlatten * board;
    float rise = clamp(_DvView.x, 0.0, 1.0);
    return _DvBoardToWorld * mix(flattened, board, rise);
}

#ifdef DV_VERTEX_STAGE
// Fills the outputs and places the vertex at a world point.
void dv_SurfaceAt(vec4 world)
{
    v_World = world.xyz;
    v_Normal = mat3(dv_ObjectToWorld) * dv_Normal;
    v_Color = dv_Color;
    v_Uv0 = dv_Uv0;
    v_Uv1 = dv_Uv1;
    v_Uv2 = dv_Uv2;
    gl_Position = dv_WorldToClip * world;
}

// The program's surfaces: placed where the view shows them.
void dv_Surface()
{
    dv_SurfaceAt(dv_ViewWorld(dv_ObjectToWorld * vec4(dv_Position, 1.0)));
}

// The pipeline's own surfaces (the built-in shaders) know nothing of the view: they stay where
// they are in the world.
void dv_PlainSurface()
{
    dv_SurfaceAt(dv_ObjectToWorld * vec4(dv_Position, 1.0));
}
#else
// Lambert light from a direction (towards the light) over an ambient floor.
vec3 dv_Light(vec3 albedo, vec3 toLight, float ambient)
{
    vec3 n = normalize(gl_FrontFacing ? v_Normal : -v_Normal);
    float diffuse = max(dot(n, normalize(toLight)), 0.0);
    return albedo * (ambient + (1.0 - ambient) * diffuse);
}

// The view window clip: outside it nothing is drawn; along its edge the cut colour glows.
vec4 dv_Clip(vec4 color)
{
#ifdef DV_CLIP_WINDOW
    if (_DvClip.x > 0.5)
    {
        vec2 p = (_DvWorldToBoard * vec4(v_World, 1.0)).xz;
        vec2 low = _DvWindow.xy;
        vec2 high = _DvWindow.zw;
        // A tenth of a millimetre of slack keeps a wall that stands on the window's edge (the
        // map's own border where the window reaches it) whole instead of speckled.
        const float slack = 1e-4;
        if (any(lessThan(p, low - slack)) || any(greaterThan(p, high + slack)))
        {
            discard;
        }
        float edge = min(min(p.x - low.x, high.x - p.x), min(p.y - low.y, high.y - p.y));
        // The glow marks where the window cuts the ground, not the walls standing at the cut.
        if (edge < _DvClip.z && abs(normalize(v_Normal).y) > 0.5)
        {
            return vec4(_DvCutColor.rgb, color.a);
        }
    }
#endif
    return color;
}

// The dive's haze: the colour (linear) thickens toward the fog's with distance from the eye, by
// density per metre in w; a density of 0 (every view but DIVE) leaves the colour alone.
uniform vec4 _DvFog;
vec3 dv_Fog(vec3 color)
{
    float amount = 1.0 - exp(-max(_DvFog.w, 0.0) * distance(v_World, dv_CameraPosition));
    return mix(color, _DvFog.rgb, clamp(amount, 0.0, 1.0));
}
#endif
