
// ---------------------------------------------------------------- QorFX wrapper main
// Runs the effect's own main (renamed fxMainQor) displaced by the body's
// inertia, then relights it in studio 3D and limits it to what moves. Each
// optional step compiles in only when the framework owns the feature.
void main()
{
	vec2 uv0 = i_uv / maxUV;
	fxUV = i_uv;
	fxUV0 = i_uv;

#if FX_GENERIC_INERTIA
	// fxStill is 1 where the framework found the displacement too short to
	// move any pixel of the tile (see the tiles main).
	if ( Inertia > 0.0 && fxStill < 0.5 )
	{
		vec2 Dm;
		if ( fxInertiaPre > 0.5 )
		{
			Dm = texture( inertiaField, clamp( uv0, 0.0, 1.0 ) ).rg;
		}
		else
		{
			// Low-pass on a golden-angle spiral, radius kInertiaRadius of the picture
			// height, a circle in pixels; the centre counts twice.
			vec2 sum = vec2( 0.0 );
			float wsum = 0.0;
			for ( int k = 0; k < 9; k++ )
			{
				float ang = 2.39996 * float( k );
				float r = k == 0 ? 0.0 : kInertiaRadius * sqrt( float( k ) / 8.0 );
				vec2 o = vec2( cos( ang ) * r * resolution.y / max( resolution.x, 1.0 ), sin( ang ) * r );
				float w = k == 0 ? 2.0 : 1.0;
				sum += w * inertiaD( uv0 + o );
				wsum += w;
			}
			Dm = sum / wsum;
		}
		float dl = length( Dm );
		if ( dl > 0.02 ) Dm *= 0.02 / dl;
		// A body at rest must not jitter: small displacements are dropped.
		Dm *= smoothstep( kInertiaStill, 0.005, dl );
		fxUV = i_uv - Dm * Inertia * maxUV;
	}
#endif

	fxMainQor();

#if FX_MAKE_3D
	if ( Studio_3D > 0.001 )
		fragColor = make3DPM( fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7 );
#endif

#if FX_MOTION_REVEAL
	if ( Motion_Mode > 0.5 && Motion > 0.001 )
	{
		// The reveal field has the input texture's layout: read at i_uv.
		float mv = smoothstep( 0.02, 0.5, texture( revealField, i_uv ).r );
		fragColor = mix( srcPM( uv0 ), fragColor, mix( 1.0, mv, Motion ) );
	}
#endif
}
