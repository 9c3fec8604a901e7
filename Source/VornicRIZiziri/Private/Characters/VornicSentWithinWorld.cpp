/*
 * Keeps transforms, places and lengths sent by a player within the world's bounds and logs when
 * one had to be held. Each value is taken by copy, adjusted in place and returned.
 */
#include "VornicSentWithinWorld.h"

#include "Collision/WorldBounds.h"
#include "GameFramework/Actor.h"
#include "Misc/SaidOnce.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicAvatarIntake, Log, All);

namespace VornicSentWithinWorld
{
	namespace
	{
		void SayIfHeld(const AActor& Body, bool bHeld)
		{
			static FSaidOnce Said;
			// bHeld is tested first, so a value within bounds never uses up the body's message.
			if (bHeld && Said.First(Body.GetPathName()))
			{
				UE_LOG(LogVornicAvatarIntake, Warning, TEXT("%s: its player sent a place or size past the world's bounds: held within them"), *Body.GetName());
			}
		}
	}

	FTransform Held(const AActor& Body, FTransform Transform)
	{
		SayIfHeld(Body, FWorldBounds::Hold(Transform));
		return Transform;
	}

	FVector HeldPlace(const AActor& Body, FVector Place)
	{
		SayIfHeld(Body, FWorldBounds::HoldPlace(Place));
		return Place;
	}

	double HeldLength(const AActor& Body, double Length)
	{
		SayIfHeld(Body, FWorldBounds::HoldLength(Length));
		return Length;
	}
}
