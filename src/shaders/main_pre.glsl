
// Pre main: the effect's once-per-frame field, kept within half-float range.
void main()
{
	fragColor = clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) );
}
