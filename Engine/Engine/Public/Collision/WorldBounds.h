// The world's bounds: the cube, centred on the origin, that places given from outside (a remote
// player's transform, a scene document's transforms and vertices) are held within, and the largest
// scale they may give. Past them the collision queries, the renderer and the physics lose their
// rounding long before a double does; beyond the largest double nothing is a place at all. Callers
// hold what they take in and say once what they held.
#pragma once

#include "CoreMinimal.h"

struct ENGINE_API FWorldBounds
{
	// Half the side of the world's cube, in engine units (Engine ini [/Script/Engine.WorldSettings]
	// HalfWorldMax; 2^42, about 44 million kilometres).
	static double HalfWorldMax();
	// The largest scale on any axis (Engine ini [/Script/Engine.WorldSettings] MaxWorldScale; 2^20).
	static double MaxScale();

	// Each holds what it is given within the bounds and says whether anything was outside them. A
	// value that is not a number is left as it is: its taker refuses it.
	static bool HoldPlace(FVector& Place);
	static bool HoldScale(FVector& Scale);
	// A transform's translation and scale.
	static bool Hold(FTransform& Transform);
	// A matrix's translation, and each of its axes to the largest scale (its direction kept; an
	// infinite entry taken as the largest).
	static bool Hold(FMatrix& Matrix);
	// A box's corners (a corner that is not a number, on that axis, goes to 0).
	static bool Hold(FBox& Box);
	// A length (a capsule's half height, a radius) to half the world.
	static bool HoldLength(double& Length);
};
