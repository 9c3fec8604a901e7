/*
 * Keeps the debug display for detected tags tidy: it hangs a text panel in front of the local
 * camera and hides the markers of tags that have not been updated lately. Both jobs run from a
 * slow tick. The panel is attempted on each tick until a camera is found, and the visuals are
 * judged by the time stored in their own record.
 */
#include "AprilTag/VornicAprilTagDebugVisualizer.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/ArrowComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/TextRenderComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "UObject/UObjectGlobals.h"

AVornicAprilTagDebugVisualizer::AVornicAprilTagDebugVisualizer()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("Root")));
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	// Four ticks a second are enough here. A stale marker may therefore stay up to about a quarter
	// of a second beyond its hold time.
	PrimaryActorTick.TickInterval = 0.25f;
}

void AVornicAprilTagDebugVisualizer::EnsureStatusPanelAttached()
{
	if (bStatusPanelAttached || !bShowStatusPanel)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const APlayerController* Controller = VornicLocalPlayer::GetController(World);
	const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	UCameraComponent* Camera = Pawn ? Pawn->FindComponentByClass<UCameraComponent>() : nullptr;
	// Without a pawn or camera the flag stays false, so the next tick tries again.
	if (!Camera)
	{
		return;
	}
	StatusPanel = NewObject<UTextRenderComponent>(this, TEXT("AprilTagStatusPanel"));
	StatusPanel->SetupAttachment(Camera);
	StatusPanel->RegisterComponent();
	// Forward 120, left 42, up 22 in the camera's frame, facing the camera.
	StatusPanel->SetRelativeLocation(FVector(120.0, -42.0, 22.0));
	StatusPanel->SetRelativeRotation(FRotator(0.0, 180.0, 0.0));
	StatusPanel->SetHorizontalAlignment(EHTA_Left);
	StatusPanel->SetWorldSize(2.2f);
	StatusPanel->SetTextRenderColor(FColor(255, 235, 140, 255));
	StatusPanel->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	StatusPanel->SetCastShadow(false);
	bStatusPanelAttached = true;
}

void AVornicAprilTagDebugVisualizer::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	EnsureStatusPanelAttached();
	const double Now = FPlatformTime::Seconds();
	for (TPair<int32, FVornicAprilTagDebugVisual>& Pair : Visuals)
	{
		FVornicAprilTagDebugVisual& Visual = Pair.Value;
		if (Now - Visual.LastUpdateSeconds <= double(VisualHoldSeconds))
		{
			continue;
		}
		// The entry stays in the map. Only its sample count and latch are cleared, so the tag has
		// to collect samples afresh.
		Visual.SampleCount = 0;
		Visual.bLatched = false;
		for (USceneComponent* Component : {static_cast<USceneComponent*>(Visual.AxisX), static_cast<USceneComponent*>(Visual.AxisY),
				 static_cast<USceneComponent*>(Visual.AxisZ), static_cast<USceneComponent*>(Visual.Plate),
				 static_cast<USceneComponent*>(Visual.CornerMarker), static_cast<USceneComponent*>(Visual.Label)})
		{
			if (Component)
			{
				Component->SetVisibility(false, true);
			}
		}
	}
}
