
float random( uvec2 p )
{
	uint n = p.x * 1103515245u + p.y;
	n = ( n << 13u ) ^ n;
	n = n * ( n * n * 15731u + 789221u ) + 1376312589u;
	return float( n & 0x7fffffffu ) / float( 0x7fffffff );
}
float random3( uvec3 p )
{
	return random( uvec2( p.x * 1103515245u + p.y, p.z ) );
}
float random()
{
	return random( uvec2( gl_FragCoord.xy ) + uvec2( resolution ) * uint( frame ) );
}
