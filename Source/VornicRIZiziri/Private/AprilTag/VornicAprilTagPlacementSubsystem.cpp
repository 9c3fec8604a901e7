/*
 * Tells whether a world's subsystem holds placement actors, counting a missing world or subsystem
 * as none; the subsystem itself always declines creation.
 */
#include "AprilTag/VornicAprilTagPlacementSubsystem.h"

#include "Engine/World.h"

bool UVornicAprilTagPlacementSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	(void)Outer;
	return false;
}

bool UVornicAprilTagPlacementSubsystem::SceneLocksToMarkers(const UWorld* World)
{
	const UVornicAprilTagPlacementSubsystem* Subsystem = World ? World->GetSubsystem<UVornicAprilTagPlacementSubsystem>() : nullptr;
	return Subsystem && Subsystem->PlacementActors.Num() > 0;
}
