#include "GUI/VornicGUIActor.h"

#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "CollisionQueryParams.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicViewerGameState.h"

namespace
{
	UVornicViewerSceneManager* SceneManagerOf(const AActor* Actor)
	{
		const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return GameState ? GameState->GetSceneManager() : nullptr;
	}
}

void AVornicGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->RegisterGUIActor(this);
	}
	bPlaying = true;
	ReportActivation(bGUIActive);
}

void AVornicGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	ReportActivation(false);
	bPlaying = false;
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->UnregisterGUIActor(this);
	}
	Super::EndPlay(EndPlayReason);
}

void AVornicGUIActor::ActivateGUI()
{
	bGUIActive = true;
	ReportActivation(true);
}

void AVornicGUIActor::DeactivateGUI()
{
	bGUIActive = false;
	ReportActivation(false);
}

void AVornicGUIActor::ReportActivation(bool bActive)
{
	if (!bActive)
	{
		if (UVornicViewerSceneManager* Manager = CountedBy.Get())
		{
			Manager->OnDeactivateGUIActor(this);
		}
		CountedBy.Reset();
		return;
	}
	if (CountedBy.IsValid() || !bPlaying)
	{
		return;
	}
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->OnActivateGUIActor(this);
		CountedBy = Manager;
	}
}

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
