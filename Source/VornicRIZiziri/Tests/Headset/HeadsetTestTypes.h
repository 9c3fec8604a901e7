// A panel that counts the scroll amounts it receives, and a marker-placement subsystem that a test
// can have made for the worlds it starts (no world makes the viewer's own), so that a scene can
// lock to markers.
#pragma once

#include "CoreMinimal.h"
#include "AprilTag/VornicAprilTagPlacementSubsystem.h"
#include "GUI/VornicGUIActor.h"
#include "HeadsetTestTypes.generated.h"

UCLASS()
class AScrollCountingPanel : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	// A panel that takes the pointer (the base takes none).
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override
	{
		(void)Hit;
		(void)InteractionID;
		return true;
	}
	void OnMouseWheel(float Amount, int32 InteractionID) override
	{
		(void)InteractionID;
		Scrolls.Add(Amount);
	}

	TArray<float> Scrolls;
};

UCLASS()
class UMarkerLockingPlacementSubsystem : public UVornicAprilTagPlacementSubsystem
{
	GENERATED_BODY()

public:
	bool ShouldCreateSubsystem(UObject* Outer) const override
	{
		(void)Outer;
		return bMadeForNewWorlds;
	}

	// Worlds started while this is set get the subsystem.
	static inline bool bMadeForNewWorlds = false;
};
