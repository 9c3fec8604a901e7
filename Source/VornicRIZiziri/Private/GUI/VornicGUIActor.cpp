#include "GUI/VornicGUIActor.h"

#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "CollisionQueryParams.h"
#include "Settings/VornicRenderInfo.h"

void AVornicGUIActor::UpdateExposureCompensation()
{
	const float Exposure = FVornicSceneExposure::Get();
	if (Exposure > 0.0f && FMath::IsFinite(Exposure))
	{
		ExposureCompensation = 1.0f / Exposure;
	}
}

bool AVornicGUIActor::LineTraceClaimed(UWorld* World, FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel Channel,
	const FCollisionQueryParams& Params)
{
	if (!World)
	{
		return false;
	}
	FCollisionQueryParams Query = Params;
	// Each pass ignores one more panel, so the loop ends with the number of panels on the line.
	for (int32 Pass = 0; Pass < 64; ++Pass)
	{
		if (!World->LineTraceSingleByChannel(OutHit, Start, End, Channel, Query))
		{
			return false;
		}
		const AVornicGUIActor* Panel = Cast<AVornicGUIActor>(OutHit.GetActor());
		if (!Panel || Panel->ClaimsHitPoint(OutHit))
		{
			return true;
		}
		Query.AddIgnoredActor(Panel);
	}
	return false;
}
