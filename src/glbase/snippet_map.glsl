
float map( float t, float a, float b ) { return clamp( ( t - a ) / ( b - a ), 0.0, 1.0 ); }
vec2 map( vec2 t, vec2 a, vec2 b ) { return clamp( ( t - a ) / ( b - a ), 0.0, 1.0 ); }
float map( float t, float a, float b, float c, float d ) { return mix( c, d, map( t, a, b ) ); }
vec2 map( vec2 t, vec2 a, vec2 b, vec2 c, vec2 d ) { return mix( c, d, map( t, a, b ) ); }
