/*
 * Gives GUI panels in a scene their shared behaviour: activity counting with the scene manager,
 * collision and drawing setup, and pointer input for their pages. A panel registers at begin play,
 * and ReportActivation keeps the counting manager in CountedBy so that one activation is matched
 * by one deactivation. For pointers, a trace hit becomes a widget path, an accepted hit is
 * recorded per pointer id, and press, release and end work from that record. Panels in true-colour
 * mode share one repeating timer that adapts their tint to the scene exposure.
 */
#include "GUI/VornicGUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetInteractionComponent.h"
#include "InputCoreTypes.h"
#include "CollisionQueryParams.h"
#include "Components/WidgetComponent.h"
#include "Engine/HitResult.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/VornicHUD.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "VornicTrueColorUI.h"
#include "Slate/SObjectWidget.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

namespace
{
	UVornicViewerSceneManager* SceneManagerOf(const AActor* Actor)
	{
		const UWorld* World = Actor ? Actor->GetWorld() : nullptr;
		const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return GameState ? GameState->GetSceneManager() : nullptr;
	}
}

void AVornicGUIActor::PostActorCreated()
{
	Super::PostActorCreated();
	// A replicated panel of the local player takes the local controller; otherwise the actor's
	// owner is used. An owner that is not an AVornicController leaves OwningController null, and
	// the pointer methods then find no character.
	if (GetIsReplicated() && bOwnedByLocalPlayer)
	{
		UWorld* World = GetWorld();
		OwningController = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	}
	else if (AActor* Owner = GetOwner())
	{
		OwningController = Cast<AVornicController>(Owner);
	}
}

IVornicCharacterInterface* AVornicGUIActor::GetOwningCharacter() const
{
	const AVornicController* Controller = OwningController.Get();
	return IsValid(Controller) ? Controller->GetSimCharacter() : nullptr;
}

void AVornicGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->RegisterGUIActor(this);
	}
	// Set before the report, because ReportActivation ignores activations until play has begun. An
	// ActivateGUI call made earlier only stored bGUIActive, and it is counted here.
	bPlaying = true;
	ReportActivation(bGUIActive);
}

void AVornicGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The actor's own end of play (its listeners, its components) runs while it is still counted.
	Super::EndPlay(EndPlayReason);
	bGUIActive = false;
	// Reported before unregistering, so the manager lowers its count while it still knows the
	// panel.
	ReportActivation(false);
	bPlaying = false;
	if (UVornicViewerSceneManager* Manager = SceneManagerOf(this))
	{
		Manager->UnregisterGUIActor(this);
	}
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

// Repeated calls are harmless in both directions. A second activation stops at the valid
// CountedBy, and a deactivation without a counted activation calls no manager.
void AVornicGUIActor::ReportActivation(bool bActive)
{
	if (!bActive)
	{
		if (UVornicViewerSceneManager* Manager = CountedBy.Get())
		{
			// Goes to the manager that counted the panel, not to the one the world would return
			// now.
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

// Tints the panels with the inverse of the exposure so that the two cancel out: an exposure of 4
// gives a tint of 0.25.
void AVornicGUIActor::UpdateExposureCompensation()
{
	const float Exposure = FVornicSceneExposure::Get();
	// Zero, negative, tiny and non-finite exposures all take the 10000 branch, which the clamp
	// below brings down to 100.
	float Compensation = (FMath::IsFinite(Exposure) && Exposure > 0.0001f) ? 1.0f / Exposure : 10000.0f;
	Compensation = FMath::Clamp(Compensation, 0.01f, 100.0f);
	// Changes of up to 1 percent are skipped: after 0.25, a new value of 0.252 differs by 0.002,
	// within the allowed 0.0025. A last value of zero or less forces an update.
	if (LastExposureCompensation > 0.0f && FMath::Abs(Compensation - LastExposureCompensation) <= 0.01f * LastExposureCompensation)
	{
		return;
	}
	LastExposureCompensation = Compensation;
	// Runs backward so that removing a dead entry does not shift entries still to be visited.
	for (int32 Index = ExposureWidgets.Num() - 1; Index >= 0; --Index)
	{
		if (UWidgetComponent* Widget = ExposureWidgets[Index].Get(); IsValid(Widget))
		{
			Widget->SetTintColorAndOpacity(FLinearColor(Compensation, Compensation, Compensation, 1.0f));
		}
		else
		{
			ExposureWidgets.RemoveAt(Index);
		}
	}
}

// Widget components -----------------------------------------------------------------------------------

void AVornicGUIActor::ConfigureGuiPrimitiveComp(EVornicWidgetDrawMode Mode, UPrimitiveComponent* Component)
{
	if (!IsValid(Component))
	{
		return;
	}
	Component->SetCastShadow(false);
	Component->SetCollisionObjectType(ECC_GameTraceChannel1);
	// All channels are closed first, then the branch below opens exactly one, so responses left
	// from earlier settings do not survive.
	Component->SetCollisionResponseToAllChannels(ECR_Ignore);
	if (Mode == EVornicWidgetDrawMode::DrawOnTop || Mode == EVornicWidgetDrawMode::OpacitySRGB)
	{
		// The GUI channel is traced before the world: these panels are hit through geometry in front.
		Component->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Block);
		Component->SetTranslucentSortPriority(100);
		FVornicTrueColorUI::MarkAsOverlay(Component);
	}
	else
	{
		Component->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Block);
	}
}

void AVornicGUIActor::ConfigureGuiWidgetComp(EVornicWidgetDrawMode Mode, UWidgetComponent* Component)
{
	if (!IsValid(Component))
	{
		return;
	}
	ConfigureGuiPrimitiveComp(Mode, Component);
	// Mode None gets the collision setup above but keeps its own blend mode and material.
	if (Mode == EVornicWidgetDrawMode::None)
	{
		return;
	}
	if (Mode == EVornicWidgetDrawMode::DrawOnTop)
	{
		// Set before the HUD check, so a DrawOnTop panel blends transparently even when no
		// material can be assigned.
		Component->SetBlendMode(EWidgetBlendMode::Transparent);
	}
	// Only a panel of a local owner with the viewer's HUD gets a material.
	const AVornicController* Controller = OwningController.Get();
	const AVornicHUD* HUD = IsValid(Controller) ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr;
	if (!HUD)
	{
		return;
	}
	switch (Mode)
	{
	case EVornicWidgetDrawMode::DrawOnTop:
		Component->SetMaterial(0, HUD->WidgetDrawOnTopMaterial);
		break;
	case EVornicWidgetDrawMode::Masked:
		Component->SetMaterial(0, HUD->WidgetMaskedMaterial);
		break;
	case EVornicWidgetDrawMode::MaskedSRGB:
		Component->SetMaterial(0, HUD->WidgetMaskedSRGBMaterial);
		break;
	case EVornicWidgetDrawMode::OpacitySRGB:
		Component->SetMaterial(0, HUD->WidgetOpacitySRGBMaterial);
		Component->SetBlendMode(EWidgetBlendMode::Transparent);
		break;
	case EVornicWidgetDrawMode::TrueColor:
	{
		FVornicTrueColorUI::RegisterWidget(Component);
		ExposureWidgets.AddUnique(Component);
		// Forces the next update to tint the new panel even if the exposure has not moved since
		// the last one.
		LastExposureCompensation = -1.0f;
		UWorld* World = GetWorld();
		// One timer serves all true-colour panels of this actor. The first delay of 0 makes it
		// fire on the next timer tick instead of after a full interval.
		if (!ExposureTimerHandle.IsValid() && World)
		{
			World->GetTimerManager().SetTimer(
				ExposureTimerHandle, this, &AVornicGUIActor::UpdateExposureCompensation, ExposureUpdateSeconds, true, 0.0f);
		}
		break;
	}
	default:
		break;
	}
}

// Widget paths ----------------------------------------------------------------------------------------

void AVornicGUIActor::TraceWidgetPath(const FHitResult& Hit, UWidgetComponent* Component, FWidgetPath& OutPath)
{
	// Cleared first, so an invalid component yields an empty path, which IsValidHitOnWidget
	// rejects.
	OutPath = FWidgetPath();
	if (!IsValid(Component))
	{
		return;
	}
	FVector2D Local(0.0, 0.0);
	if (Component->GetGeometryMode() != EWidgetGeometryMode::Cylinder)
	{
		Component->GetLocalHitLocation(Hit.ImpactPoint, Local);
	}
	const TArray<FWidgetAndPointer> Hits = Component->GetHitWidgetPath(Local, true, 0.0f);
	TArray<FArrangedWidget> RootFirst;
	RootFirst.Reserve(Hits.Num());
	for (const FWidgetAndPointer& Entry : Hits)
	{
		RootFirst.Add(Entry);
	}
	OutPath = FWidgetPath(RootFirst);
}

bool AVornicGUIActor::IsValidHitOnWidget(const FWidgetPath& Path) const
{
	if (!Path.IsValid())
	{
		return false;
	}
	const TSharedPtr<SWindow> Window = Path.GetWindow();
	// A path that ends at the window itself met only blank background. Without a window in the
	// path, a valid path is enough.
	return !Window.IsValid() || Path.GetLastWidget().Get() != Window.Get();
}

bool AVornicGUIActor::IsInteractiveWidgetPath(const FWidgetPath& Path)
{
	static const TSet<FName> InteractiveTypes = {
		FName(TEXT("SButton")), FName(TEXT("SCheckBox")), FName(TEXT("SScrollBox")), FName(TEXT("SSlider")),
		FName(TEXT("SEditableText")), FName(TEXT("SMultiLineEditableText")), FName(TEXT("SComboBox")), FName(TEXT("SComboButton")),
		FName(TEXT("SSpinBox")), FName(TEXT("SListView")), FName(TEXT("STreeView")), FName(TEXT("STileView")),
		FName(TEXT("SScrollBar")), FName(TEXT("SMenuAnchor")),
	};
	static const FName ObjectWidgetType(TEXT("SObjectWidget"));
	// Walks from the deepest widget up to the root, so a hit on the text inside a button still
	// counts through the button around it.
	for (int32 Index = Path.Widgets.Num() - 1; Index >= 0; --Index)
	{
		const TSharedRef<SWidget>& Widget = Path.Widgets[Index].Widget;
		const FName Type = Widget->GetType();
		if (InteractiveTypes.Contains(Type))
		{
			return true;
		}
		// A portal widget that takes drags itself (a colour wheel) keeps the press from the panel.
		if (Type == ObjectWidgetType)
		{
			// The static cast depends on the type name test just above; SObjectWidget is the Slate
			// wrapper around a user widget.
			const UVornicNewPortalWidget* Portal = Cast<UVornicNewPortalWidget>(StaticCastSharedRef<SObjectWidget>(Widget)->GetWidgetObject());
			if (Portal && Portal->BlocksPanelDrag())
			{
				return true;
			}
		}
	}
	return false;
}

bool AVornicGUIActor::LineTraceClaimed(UWorld* World, FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel Channel,
	const FCollisionQueryParams& Params)
{
	if (!World)
	{
		return false;
	}
	// The ignore list grows on a copy, so the caller's parameters stay unchanged.
	FCollisionQueryParams Query = Params;
	// Each pass ignores one more panel that lets the point through.
	for (int32 Pass = 1; Pass <= MaxClaimedTraces; ++Pass)
	{
		if (!World->LineTraceSingleByChannel(OutHit, Start, End, Channel, Query))
		{
			return false;
		}
		const AVornicGUIActor* Panel = Cast<AVornicGUIActor>(OutHit.GetActor());
		// The trace ends at the first hit that is no panel, or at a panel that claims the point.
		if (!Panel || Panel->ClaimsHit(OutHit))
		{
			return true;
		}
		Query.AddIgnoredActor(Panel);
	}
	// The pass limit bounds the cost of stacked panels. Once it is reached, the last panel hit is
	// the result.
	return true;
}

// Pointers on pages -----------------------------------------------------------------------------------

UWidgetInteractionComponent* AVornicGUIActor::GetPointerInteraction(int32 InteractionID) const
{
	const IVornicCharacterInterface* Character = GetOwningCharacter();
	return Character ? Character->GetWidgetInteraction(InteractionID) : nullptr;
}

// Nothing is changed until all checks pass: the right component, a real widget under the point and
// an available pointer. A false result therefore leaves the pointer and its record as they were.
bool AVornicGUIActor::TakeWidgetHit(const FHitResult& Hit, UWidgetComponent* Component, int32 InteractionID)
{
	if (!IsValid(Component) || Hit.GetComponent() != Component)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, Component, Path);
	if (!IsValidHitOnWidget(Path))
	{
		return false;
	}
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (!Pointer)
	{
		return false;
	}
	Pointer->SetCustomHitResult(Hit);
	// Add replaces an earlier entry with the same id, so one pointer has at most one recorded
	// component.
	PointerHitComponents.Add(InteractionID, Component);
	return true;
}

const UPrimitiveComponent* AVornicGUIActor::GetRecordedPointerHit(int32 InteractionID) const
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = PointerHitComponents.Find(InteractionID);
	// Null means either that nothing was recorded for this pointer or that the recorded component
	// has since been destroyed.
	return Recorded ? Recorded->Get() : nullptr;
}

// Needs an earlier TakeWidgetHit for this pointer. A null OnlyOn accepts whichever component was
// recorded; otherwise the record must match it.
void AVornicGUIActor::PressRecordedPointer(int32 InteractionID, bool bPress, const UWidgetComponent* OnlyOn)
{
	const UPrimitiveComponent* Recorded = GetRecordedPointerHit(InteractionID);
	if (!Recorded || (OnlyOn && Recorded != OnlyOn))
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		if (bPress)
		{
			Pointer->PressPointerKey(EKeys::LeftMouseButton);
		}
		else
		{
			Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		}
	}
}

void AVornicGUIActor::EndRecordedPointer(int32 InteractionID)
{
	// No removed entry means this panel had not taken the pointer, so its hit result is left
	// alone; another panel may be using it.
	if (PointerHitComponents.Remove(InteractionID) == 0)
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->SetCustomHitResult(FHitResult());
	}
}
