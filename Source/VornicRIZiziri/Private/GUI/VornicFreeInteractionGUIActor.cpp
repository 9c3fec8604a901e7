#include "GUI/VornicFreeInteractionGUIActor.h"

#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/HitResult.h"
#include "InputCoreTypes.h"

namespace VornicFreeInteractionGUIActorLocal
{
	constexpr double TurnThreshold = 78.5;
}

AVornicFreeInteractionGUIActor::AVornicFreeInteractionGUIActor()
{
	GUIRoot = CreateDefaultSubobject<USceneComponent>(TEXT("GUIRoot"));
	SetRootComponent(GUIRoot);
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(GUIRoot);
	ScenesWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("ScenesWidget"));
	ScenesWidget->SetupAttachment(GUITransformParent);
	ScenesWidget->SetRelativeLocation(FVector(1000.0, 0.0, 100.0));
	ScenesWidget->SetRelativeRotation(FRotator(0.0, 180.0, 0.0));
	ScenesWidget->SetDrawSize(FVector2D(1920.0, 1080.0));
	ScenesWidget->SetTwoSided(true);
	ScenesWidget->SetCastShadow(false);
	ScenesWidget->SetVisibility(false);
	ScenesWidget->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void AVornicFreeInteractionGUIActor::UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds)
{
	if (!ScenesWidget || !GUITransformParent || ViewRotation.ContainsNaN())
	{
		return;
	}
	if (!ScenesWidget->IsVisible())
	{
		bWasVisible = false;
		bTurningToView = false;
		return;
	}
	const FRotator ViewYaw(0.0, ViewRotation.Rotator().Yaw, 0.0);
	if (!bWasVisible)
	{
		bWasVisible = true;
		bTurningToView = false;
		TargetRotation = ViewYaw;
		GUITransformParent->SetWorldRotation(ViewYaw);
		return;
	}
	const double Difference = FMath::Abs(FRotator::NormalizeAxis(ViewYaw.Yaw - TargetRotation.Yaw));
	if (Difference > VornicFreeInteractionGUIActorLocal::TurnThreshold)
	{
		TargetRotation = ViewYaw;
		bTurningToView = true;
	}
	if (bTurningToView)
	{
		const float Dt = FMath::IsFinite(DeltaSeconds) ? FMath::Max(DeltaSeconds, 0.0f) : 0.0f;
		const float Alpha = FMath::Min(5.0f * Dt, 1.0f);
		const FQuat Blended = FQuat::Slerp(GUITransformParent->GetComponentQuat(), TargetRotation.Quaternion(), Alpha);
		GUITransformParent->SetWorldRotation(Blended);
		if (Blended.AngularDistance(TargetRotation.Quaternion()) < 1e-4)
		{
			bTurningToView = false;
		}
	}
}

bool AVornicFreeInteractionGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->SetCustomHitResult(Hit);
	}
	HoveredWidgetComponent = Cast<UWidgetComponent>(Hit.GetComponent());
	return HoveredWidgetComponent.IsValid();
}

void AVornicFreeInteractionGUIActor::OnPress(int32 InteractionID)
{
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->PressPointerKey(EKeys::LeftMouseButton);
	}
}

void AVornicFreeInteractionGUIActor::OnRelease(int32 InteractionID)
{
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
	}
}
