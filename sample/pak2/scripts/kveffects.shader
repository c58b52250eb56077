// The effects' shaders: each maps its picture from tools/sampleart (effect_pictures.cpp) and
// blends as its effect asks. Glows, rings, beams, arcs, bursts and shells add light to what lies
// behind them, faded by the colour and alpha each effect gives its vertices; smoke and the
// vizulor's panels are laid over the view by their alpha; marks darken the surface they are
// clipped to, pulled towards the viewer so they never flicker against it.

gfx/misc/spark2
{
	cull none
	{
		map gfx/misc/spark2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/spark_or
{
	cull none
	{
		map gfx/misc/spark_or.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/yellowparticle
{
	cull none
	{
		map gfx/misc/yellowparticle.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/orangeparticle
{
	cull none
	{
		map gfx/misc/orangeparticle.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/dkorangeparticle
{
	cull none
	{
		map gfx/misc/dkorangeparticle.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/blueparticle
{
	cull none
	{
		map gfx/misc/blueparticle.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ltblueparticle
{
	cull none
	{
		map gfx/misc/ltblueparticle.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/purpleparticle
{
	cull none
	{
		map gfx/misc/purpleparticle.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/sunny_flare
{
	cull none
	{
		map gfx/misc/sunny_flare.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ombrixflare
{
	cull none
	{
		map gfx/misc/ombrixflare.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ombrixeyeflare
{
	cull none
	{
		map gfx/misc/ombrixeyeflare.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/red_flare
{
	cull none
	{
		map gfx/misc/red_flare.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/red_flareBW
{
	cull none
	{
		map gfx/misc/red_flareBW.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/qxl1
{
	cull none
	{
		map gfx/misc/qxl1.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/qxl1BW
{
	cull none
	{
		map gfx/misc/qxl1BW.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/greenburst
{
	cull none
	{
		map gfx/misc/greenburst.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/blue_hit
{
	cull none
	{
		map gfx/misc/blue_hit.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/plasma
{
	cull none
	{
		map gfx/misc/plasma.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/oildrop
{
	cull none
	{
		map gfx/misc/oildrop.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/spoo
{
	cull none
	{
		map gfx/misc/spoo.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/zeltor
{
	cull none
	{
		map gfx/misc/zeltor.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/kralaltfire
{
	cull none
	{
		map gfx/misc/kralaltfire.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/disint_1
{
	cull none
	{
		map gfx/misc/disint_1.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/prifle_hit
{
	cull none
	{
		map gfx/effects/prifle_hit.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/portal_flare
{
	cull none
	{
		map gfx/effects/portal_flare.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

yellowflash
{
	cull none
	{
		map gfx/kvsample/yellowflash.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

white2
{
	cull none
	{
		map gfx/kvsample/white2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/compression_ring
{
	cull none
	{
		map gfx/misc/compression_ring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/red_ring
{
	cull none
	{
		map gfx/misc/red_ring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/red_ring2
{
	cull none
	{
		map gfx/misc/red_ring2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/red_ringBW
{
	cull none
	{
		map gfx/misc/red_ringBW.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/velquor_ring
{
	cull none
	{
		map gfx/misc/velquor_ring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/orangering
{
	cull none
	{
		map gfx/misc/orangering.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/shockring
{
	cull none
	{
		map gfx/misc/shockring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/whitering
{
	cull none
	{
		map gfx/misc/whitering.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ombrixring
{
	cull none
	{
		map gfx/misc/ombrixring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/psychic_rings
{
	cull none
	{
		map gfx/misc/psychic_rings.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ghost_ring
{
	cull none
	{
		map gfx/misc/ghost_ring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/bigshock
{
	cull none
	{
		map gfx/misc/bigshock.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/prifle_altblast2
{
	cull none
	{
		map gfx/effects/prifle_altblast2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

textures/rig/ardanoring
{
	cull none
	{
		map textures/rig/ardanoring.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/zeltorbolt
{
	cull none
	{
		map gfx/misc/zeltorbolt.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/trail2
{
	cull none
	{
		map gfx/misc/trail2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/trail2BW
{
	cull none
	{
		map gfx/misc/trail2BW.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/orangetrail
{
	cull none
	{
		map gfx/misc/orangetrail.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/yellowtrail
{
	cull none
	{
		map gfx/misc/yellowtrail.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/greentrail
{
	cull none
	{
		map gfx/misc/greentrail.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/dnBolt
{
	cull none
	{
		map gfx/misc/dnBolt.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/velquor_altfire
{
	cull none
	{
		map gfx/misc/velquor_altfire.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ZELK
{
	cull none
	{
		map gfx/misc/ZELK.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ZELK2
{
	cull none
	{
		map gfx/misc/ZELK2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ZELKalt
{
	cull none
	{
		map gfx/misc/ZELKalt.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ZELK2alt
{
	cull none
	{
		map gfx/misc/ZELK2alt.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ZELKendcap
{
	cull none
	{
		map gfx/misc/ZELKendcap.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/ZELKalt_endcap
{
	cull none
	{
		map gfx/misc/ZELKalt_endcap.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/whitelaser
{
	cull none
	{
		map gfx/effects/whitelaser.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/species_portal
{
	cull none
	{
		map gfx/effects/species_portal.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/psychic
{
	cull none
	{
		map gfx/misc/psychic.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/detpack3
{
	cull none
	{
		map gfx/misc/detpack3.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/trans1
{
	cull none
	{
		map gfx/misc/trans1.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/trans2
{
	cull none
	{
		map gfx/misc/trans2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

textures/rig/ardanobeam
{
	cull none
	{
		map textures/rig/ardanobeam.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

textures/ombrix/rbeam
{
	cull none
	{
		map textures/ombrix/rbeam.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

garden/fountain
{
	cull none
	{
		map garden/fountain.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/electric
{
	cull none
	{
		map gfx/misc/electric.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/electric
{
	cull none
	{
		map gfx/effects/electric.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/electric_or
{
	cull none
	{
		map gfx/effects/electric_or.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/electrica
{
	cull none
	{
		map gfx/effects/electrica.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/electric_velquor
{
	cull none
	{
		map gfx/effects/electric_velquor.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/effects/yellow_electric
{
	cull none
	{
		map gfx/effects/yellow_electric.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/blightning1
{
	cull none
	{
		map gfx/misc/blightning1.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/blightning2
{
	cull none
	{
		map gfx/misc/blightning2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/blightning3
{
	cull none
	{
		map gfx/misc/blightning3.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/blightning4
{
	cull none
	{
		map gfx/misc/blightning4.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/bwlightning1
{
	cull none
	{
		map gfx/misc/bwlightning1.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/bwlightning2
{
	cull none
	{
		map gfx/misc/bwlightning2.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/bwlightning3
{
	cull none
	{
		map gfx/misc/bwlightning3.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/bwlightning4
{
	cull none
	{
		map gfx/misc/bwlightning4.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/smoke
{
	cull none
	{
		map gfx/misc/smoke.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/forge_fade
{
	cull none
	{
		map gfx/misc/forge_fade.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen vertex
		alphaGen vertex
	}
}

garden/ripple
{
	cull none
	{
		map garden/ripple.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

textures/rig/bw_energy_ripples
{
	cull none
	{
		map textures/rig/bw_energy_ripples.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

surfaceExplosion
{
	cull none
	{
		map gfx/kvsample/surfaceExplosion.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

electricalExplosionFast
{
	cull none
	{
		map gfx/kvsample/electricalExplosionFast.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

electricalExplosionSlow
{
	cull none
	{
		map gfx/kvsample/electricalExplosionSlow.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

zelkExplosion
{
	cull none
	{
		map gfx/kvsample/zelkExplosion.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

kralExplosionFast
{
	cull none
	{
		map gfx/kvsample/kralExplosionFast.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

kralExplosionSlow
{
	cull none
	{
		map gfx/kvsample/kralExplosionSlow.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

quantumExplosion
{
	cull none
	{
		map gfx/kvsample/quantumExplosion.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/bigboom
{
	cull none
	{
		map gfx/misc/bigboom.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/misc/splosion
{
	cull none
	{
		map gfx/misc/splosion.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/damage/burnmark2
{
	polygonOffset
	{
		map gfx/damage/burnmark2.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}

gfx/damage/burnmark3
{
	polygonOffset
	{
		map gfx/damage/burnmark3.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}

gfx/damage/rivetmark
{
	polygonOffset
	{
		map gfx/damage/rivetmark.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}

textures/decals/bulletmark4
{
	polygonOffset
	{
		map textures/decals/bulletmark4.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}

markShadow
{
	polygonOffset
	{
		map gfx/kvsample/markShadow.tga
		blendFunc GL_DST_COLOR GL_ZERO
	}
}

wake
{
	cull none
	{
		map gfx/kvsample/wake.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen vertex
		alphaGen vertex
	}
}

powerups/beamEffect
{
	{
		map powerups/beamEffect.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

powerups/kralBeamEffect
{
	{
		map powerups/kralBeamEffect.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

powerups/disruptor
{
	{
		map powerups/disruptor.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

powerups/quantum_disruptor
{
	{
		map powerups/quantum_disruptor.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

powerups/zeltor_disruptor
{
	{
		map powerups/zeltor_disruptor.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

gfx/effects/ghedrinshield
{
	{
		map gfx/effects/ghedrinshield.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

gfx/effects/ombrixfullbodyshield
{
	{
		map gfx/effects/ombrixfullbodyshield.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

gfx/effects/assimilation
{
	{
		map gfx/effects/assimilation.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

models/players/ombrixbolts/b_asstubes
{
	{
		map models/players/ombrixbolts/b_asstubes.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

ombrixShield
{
	{
		map gfx/kvsample/ombrixShield.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

playerTeleport
{
	{
		map gfx/kvsample/playerTeleport.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

fixitEffect
{
	{
		map gfx/kvsample/fixitEffect.tga
		blendFunc GL_SRC_ALPHA GL_ONE
		rgbGen entity
		tcMod scroll 0.5 0.5
	}
}

gfx/2d/TED
{
	cull none
	{
		map gfx/2d/TED.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/2d/picon
{
	cull none
	{
		map gfx/2d/picon.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/2d/eTEDicon
{
	cull none
	{
		map gfx/2d/eTEDicon.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen vertex
		alphaGen vertex
	}
}

gfx/2d/aTEDicon
{
	cull none
	{
		map gfx/2d/aTEDicon.tga
		blendFunc GL_SRC_ALPHA GL_ONE_MINUS_SRC_ALPHA
		rgbGen vertex
		alphaGen vertex
	}
}
