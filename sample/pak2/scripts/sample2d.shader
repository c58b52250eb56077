// The solid fill of the menus, the HUD and the console: the renderer's own white picture,
// tinted and faded by the colour each fill is drawn in.
white
{
	{
		map $whiteimage
		blendFunc blend
		rgbGen vertex
		alphaGen vertex
	}
}
