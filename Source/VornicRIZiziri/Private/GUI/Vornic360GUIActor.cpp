/*
 * Shows a home prompt, as a panel in the world in VR and as a viewport widget otherwise, and
 * routes pointers to it. ShowMenu switches the prompt, and bMenuShown holds its state for
 * ToggleView and OnGUIHit. UpdateWithView feeds the view to VornicLazyFacing, which turns the
 * panel's parent toward the viewer's yaw. OnGUIHit records the component a pointer is on, and
 * OnPress and OnRelease act on that record.
 */
#include "GUI/Vornic360GUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUI360MenuButton.h"
#include "GUI/SceneUI/VornicSceneUIHomePrompt.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicHardwareManager.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "InputCoreTypes.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornic360GUI, Log, All);

FQuat VornicLazyFacing::TurnStep(const FQuat& From, const FQuat& To, float DeltaSeconds)
{
	// The step covers 5 times the elapsed seconds as a share of the remaining turn, at most all of
	// it: 0.02 s gives a tenth, 0.2 s or more the whole. A negative or non-finite time counts as 0
	// and turns nothing.
	const float Dt = FMath::IsFinite(DeltaSeconds) ? FMath::Max(DeltaSeconds, 0.0f) : 0.0f;
	FQuat Result = FQuat::Slerp_NotNormalized(From, To, FMath::Min(5.0f * Dt, 1.0f));
	const double SizeSquared = Result.SizeSquared();
	// The blend is scaled to unit length here. One with almost no length cannot be, so it becomes
	// identity instead of dividing by nearly zero.
	return SizeSquared >= 1e-8 ? Result * (1.0 / FMath::Sqrt(SizeSquared)) : FQuat::Identity;
}

double VornicLazyFacing::YawGap(double ViewYaw, double PanelYaw)
{
	// Both yaws must lie in -180 to 180, since just one full turn is corrected. A view at 170 and
	// a panel at -170 give 340, which becomes -20, the short way round.
	double Difference = ViewYaw - PanelYaw;
	if (Difference > 180.0)
	{
		Difference -= 360.0;
	}
	else if (Difference < -180.0)
	{
		Difference += 360.0;
	}
	return Difference;
}

void VornicLazyFacing::Update(USceneComponent* Parent, bool bVisible, const FQuat& ViewRotation, float DeltaSeconds, FQuat& TargetRotation,
	bool& bTurningToView, bool& bWasVisible)
{
	// A NaN view would be written into the component's rotation and become the start of later
	// steps, so such an update is skipped.
	if (!Parent || ViewRotation.ContainsNaN())
	{
		return;
	}
	// Only yaw is kept, so looking up or down or tilting the head does not tip the panel.
	const float ViewYaw = float(ViewRotation.RotateVector(FVector::ForwardVector).Rotation().Yaw);
	const FQuat YawQuat = FRotator(0.0, ViewYaw, 0.0).Quaternion();
	// While hidden, the parent keeps trailing the view and the turning state is cleared, so the
	// next showing starts fresh.
	if (!bVisible)
	{
		bWasVisible = false;
		TargetRotation = FQuat::Identity;
		bTurningToView = false;
		Parent->SetWorldRotation(TurnStep(Parent->GetComponentQuat(), YawQuat, DeltaSeconds));
		return;
	}
	// The first visible update faces the view at once, without a slow swing into place.
	if (!bWasVisible)
	{
		Parent->SetWorldRotation(YawQuat);
		TargetRotation = YawQuat;
		bTurningToView = true;
	}
	bWasVisible = true;
	// The target is taken from the view only while the gap exceeds TurnThreshold. Smaller head
	// movements leave it alone, so the panel does not follow each glance.
	if (FMath::Abs(YawGap(ViewYaw, Parent->GetComponentRotation().Yaw)) > TurnThreshold)
	{
		TargetRotation = YawQuat;
		bTurningToView = true;
	}
	if (bTurningToView)
	{
		Parent->SetWorldRotation(TurnStep(Parent->GetComponentQuat(), TargetRotation, DeltaSeconds));
	}
}

AVornic360GUIActor::AVornic360GUIActor()
{
	GUIRoot = CreateDefaultSubobject<USceneComponent>(TEXT("GUIRoot"));
	SetRootComponent(GUIRoot);
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(GUIRoot);
	MainWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("MainWidget"));
	MainWidget->SetupAttachment(GUITransformParent);
	// The panel stands 1000 units ahead of its parent and 100 above, turned 180 degrees to face
	// back. Rotating the parent therefore swings it around that point at a constant distance.
	MainWidget->SetRelativeLocation(FVector(1000.0, 0.0, 100.0));
	MainWidget->SetRelativeRotation(FRotator(0.0, 180.0, 0.0));
	MainWidget->SetDrawSize(FVector2D(1920.0, 1080.0));
	MainWidget->SetTwoSided(true);
	MainWidget->SetCastShadow(false);
	MainWidget->SetVisibility(false);
	MainWidget->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

// The base registers the panel with the scene manager; the menu takes pointers while it plays.
void AVornic360GUIActor::BeginPlay()
{
	Super::BeginPlay();
	const EDeviceCategory Category = FVornicHardwareManager::Get()->GetDeviceCategory();
	BackWidget = GetWorld() ? CreateWidget<UVornicSceneUIHomePrompt>(GetWorld()) : nullptr;
	if (BackWidget)
	{
		BackWidget->bViewportScaled = Category != EDeviceCategory::eStandaloneHMD;
		BackWidget->OnHomeConfirmed.AddUObject(this, &AVornic360GUIActor::HandleHomeConfirmed);
		BackWidget->OnHomeCanceled.AddUObject(this, &AVornic360GUIActor::HandleHomeCanceled);
		// The same widget instance serves the in-world panel here and the viewport in ShowMenu
		// outside VR.
		MainWidget->SetWidget(BackWidget);
	}
	if (Category == EDeviceCategory::eTouchScreen && GetWorld())
	{
		MenuButtonWidget = CreateWidget<UVornicSceneUI360MenuButton>(GetWorld());
		if (MenuButtonWidget)
		{
			MenuButtonWidget->bViewportScaled = true;
			MenuButtonWidget->OnMenuClicked.AddUObject(this, &AVornic360GUIActor::ToggleView);
			MenuButtonWidget->AddToViewport(10);
		}
	}
	ActivateGUI();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, MainWidget);
}

void AVornic360GUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// Screen widgets outlive the actor unless taken out of the viewport.
	if (BackWidget && BackWidget->IsInViewport())
	{
		BackWidget->RemoveFromParent();
	}
	if (MenuButtonWidget)
	{
		MenuButtonWidget->RemoveFromParent();
	}
	DeactivateGUI();
	Super::EndPlay(EndPlayReason);
}

void AVornic360GUIActor::ShowMenu(bool bShow)
{
	bMenuShown = bShow;
	if (!MainWidget)
	{
		return;
	}
	if (bIsVR)
	{
		// A hidden panel takes no pointer either.
		MainWidget->SetVisibility(bShow);
		MainWidget->SetCollisionEnabled(bShow ? ECollisionEnabled::QueryAndPhysics : ECollisionEnabled::NoCollision);
	}
	else if (bShow)
	{
		if (BackWidget && !BackWidget->IsInViewport())
		{
			BackWidget->AddToViewport(0);
		}
		MainWidget->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	}
	else if (BackWidget && BackWidget->IsInViewport())
	{
		BackWidget->RemoveFromParent();
	}
	if (MenuButtonWidget)
	{
		// The touch button and the prompt alternate. SelfHitTestInvisible lets touches pass
		// through the button widget itself while its children still take them.
		MenuButtonWidget->SetVisibility(bShow ? ESlateVisibility::Collapsed : ESlateVisibility::SelfHitTestInvisible);
	}
}

void AVornic360GUIActor::HandleHomeConfirmed()
{
	const UWorld* World = GetWorld();
	APlayerController* First = VornicLocalPlayer::GetController(World);
	if (AVornicHUD* HUD = First ? Cast<AVornicHUD>(First->GetHUD()) : nullptr)
	{
		HUD->BackButtonAction();
	}
	// Runs also when no controller or matching HUD was found, so the prompt does not stay open.
	ShowMenu(false);
}

void AVornic360GUIActor::HandleHomeCanceled()
{
	ShowMenu(false);
}

void AVornic360GUIActor::ToggleView()
{
	ShowMenu(!bMenuShown);
}

void AVornic360GUIActor::UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds)
{
	// TargetRotation, bTurningToView and bWasVisible are passed by reference and carry the turn
	// from one call to the next.
	VornicLazyFacing::Update(GUITransformParent, MainWidget && MainWidget->IsVisible(), ViewRotation, DeltaSeconds, TargetRotation, bTurningToView,
		bWasVisible);
}

bool AVornic360GUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (Pointer)
	{
		Pointer->SetCustomHitResult(Hit);
	}
	UWidgetComponent* Widget = Cast<UWidgetComponent>(Hit.GetComponent());
	HoveredWidgetComponent = Widget;
	if (!Widget)
	{
		return false;
	}
	// Other widget components are accepted without the menu checks and without an entry in
	// HitComponents.
	if (Widget != MainWidget)
	{
		return true;
	}
	// The prompt takes pointers only while it is shown, and only on its widgets.
	FWidgetPath Path;
	TraceWidgetPath(Hit, Widget, Path);
	if (!bMenuShown || !IsValidHitOnWidget(Path))
	{
		return false;
	}
	if (Pointer)
	{
		Pointer->SetCustomHitResult(Hit);
	}
	// One entry per pointer ID; a new hit replaces the old one. OnPress and OnRelease send the
	// mouse key only when this entry is MainWidget.
	HitComponents.Add(InteractionID, Widget);
	return true;
}

void AVornic360GUIActor::EndGUIHit(int32 InteractionID)
{
	(void)InteractionID;
	HoveredWidgetComponent = nullptr;
}

void AVornic360GUIActor::OnPress(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Hit = HitComponents.Find(InteractionID);
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (Hit && Hit->Get() == MainWidget && Pointer)
	{
		Pointer->PressPointerKey(EKeys::LeftMouseButton);
	}
}

void AVornic360GUIActor::OnRelease(int32 InteractionID)
{
	UE_LOG(LogVornic360GUI, Verbose, TEXT("Pressed"));
	const TWeakObjectPtr<UPrimitiveComponent>* Hit = HitComponents.Find(InteractionID);
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (Hit && Hit->Get() == MainWidget && Pointer)
	{
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
	}
}
