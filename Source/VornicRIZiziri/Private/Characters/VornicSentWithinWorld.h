// What a player sends of its body (a camera, a hand, an origin, a place to stand, a size) held within
// the world's bounds (FWorldBounds) where the server takes it, and said once for the actor it moves
// (for at most the actors remembered), however often it comes. A value that is not a number is left
// to the call's own check.
#pragma once

#include "CoreMinimal.h"

class AActor;

namespace VornicSentWithinWorld
{
	FTransform Held(const AActor& Body, FTransform Transform);
	FVector HeldPlace(const AActor& Body, FVector Place);
	double HeldLength(const AActor& Body, double Length);
}
