// The sample map's sky: no far box, its picture as one cloud layer over the rooms, drifting
// slowly. The ceiling brushes that carry it only hide what lies beyond them.
textures/kvsample/sky
{
	surfaceparm sky
	surfaceparm noimpact
	skyParms - 384 -
	{
		map textures/kvsample/sky.tga
		tcMod scale 2 2
		tcMod scroll 0.01 0.004
	}
}
