// The weapons' burn marks on walls and floors: drawn over the surface they were clipped to, pulled
// towards the viewer so they never flicker against it, and darkening what lies beneath.
gfx/damage/burnmark4
{
	polygonOffset
	{
		map gfx/damage/burnmark4.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}

// The compression rifle's mark: the same burn, under the name its shots ask for.
gfx/damage/burnmark1
{
	polygonOffset
	{
		map gfx/damage/burnmark4.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}
