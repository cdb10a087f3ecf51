
// ---------------------------------------------------------------- Tint
// The subject's colours pulled toward one hue, their brightness kept.

void main()
{
	SETUP

	vec3 tinted = hueRGB( Hue, 1.0 ) * L;
	fragColor = finish( mix( s, tinted, Amount ), a, uv );
}
