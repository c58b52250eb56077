// The sample map's drawn-by-script surfaces in room C: a flame that always faces the viewer, a
// grate whose holes show what lies behind it, a conduit whose band of light runs up it and a
// beacon that blinks.
textures/kvsample/flame
{
	qer_editorimage textures/kvsample/flame.tga
	q3map_surfacelight 400
	surfaceparm nonsolid
	surfaceparm trans
	surfaceparm nomarks
	deformVertexes autosprite
	cull none
	{
		map textures/kvsample/flame.tga
		blendFunc add
		rgbGen wave sin 0.85 0.15 0 2
	}
}

textures/kvsample/grate
{
	qer_editorimage textures/kvsample/grate.tga
	qer_trans 0.5
	surfaceparm alphashadow
	surfaceparm metalsteps
	cull none
	{
		map textures/kvsample/grate.tga
		alphaFunc GE128
		depthWrite
	}
}

textures/kvsample/conduit
{
	qer_editorimage textures/kvsample/conduit.tga
	{
		map textures/kvsample/conduit.tga
		tcMod scroll 0 0.5
	}
}

textures/kvsample/beacon
{
	qer_editorimage textures/kvsample/beacon1.tga
	q3map_surfacelight 100
	{
		animMap 2 textures/kvsample/beacon1.tga textures/kvsample/beacon2.tga
	}
}
