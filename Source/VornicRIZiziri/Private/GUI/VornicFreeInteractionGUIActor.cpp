/*
 * Holds a two-sided widget panel in the scene that turns after the user's view and passes pointer
 * input to its page. The view update rotates a middle component between the root and the panel, so
 * the panel swings round the root at a fixed distance. OnGUIHit has to give a pointer its hit
 * first, because OnPress and OnRelease act on whatever that pointer currently points at.
 */
#include "GUI/VornicFreeInteractionGUIActor.h"

#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/Vornic360GUIActor.h"
#include "GUI/VornicHUD.h"
#include "InputCoreTypes.h"

AVornicFreeInteractionGUIActor::AVornicFreeInteractionGUIActor()
{
	GUIRoot = CreateDefaultSubobject<USceneComponent>(TEXT("GUIRoot"));
	SetRootComponent(GUIRoot);
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(GUIRoot);
	ScenesWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("ScenesWidget"));
	ScenesWidget->SetupAttachment(GUITransformParent);
	// The panel sits 1000 units ahead and 100 up. A widget's front faces +X, so the yaw of 180
	// turns it back toward the root.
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
	VornicLazyFacing::Update(GUITransformParent, ScenesWidget && ScenesWidget->IsVisible(), ViewRotation, DeltaSeconds, TargetRotation, bTurningToView,
		bWasVisible);
}

void AVornicFreeInteractionGUIActor::BeginPlay()
{
	Super::BeginPlay();
	// Must follow Super::BeginPlay, which sets the playing flag that ReportActivation needs before
	// it counts a panel.
	ActivateGUI();
	const UWorld* World = GetWorld();
	const APlayerController* First = VornicLocalPlayer::GetController(World);
	if (First && Cast<AVornicHUD>(First->GetHUD()))
	{
		ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, ScenesWidget);
	}
}

void AVornicFreeInteractionGUIActor::OnCloseShowRoom()
{
	ScenesWidget->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	ScenesWidget->SetVisibility(false);
}

bool AVornicFreeInteractionGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->SetCustomHitResult(Hit);
	}
	// A hit on another kind of component clears the hovered panel and returns false, although the
	// pointer has already been given the hit.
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
