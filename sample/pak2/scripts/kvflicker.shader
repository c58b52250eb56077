// Room C's flame row: three quads of one surface, each turned to the viewer as a flame of its
// own, flickering through three frames.
textures/kvsample/flicker
{
	qer_editorimage textures/kvsample/flicker1.tga
	surfaceparm nonsolid
	surfaceparm trans
	surfaceparm nomarks
	deformVertexes autosprite
	cull none
	{
		animMap 6 textures/kvsample/flicker1.tga textures/kvsample/flicker2.tga textures/kvsample/flicker3.tga
		blendFunc add
	}
}
