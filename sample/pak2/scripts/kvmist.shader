// The low mist in the sample map's north room: grey-blue, opaque after 256 units of it.
textures/kvsample/mist
{
	surfaceparm fog
	surfaceparm nonsolid
	surfaceparm trans
	fogParms ( 0.55 0.6 0.65 ) 256
}
