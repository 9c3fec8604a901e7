/*
 * Shows the tooltips of Slate widgets in the world when the view is a headset. Tick looks for a
 * widget with a tip under the pawn's widget pointers, and once the same tip has stayed hovered for
 * DwellSeconds it lets ShowCurrent place the tip actor next to that widget. Hovered carries the
 * widget, its geometry and its text from the search to the placing. A lost or changed tip hides
 * the actor and starts the time again.
 */
#include "GUI/Tour/VornicVRTooltipSubsystem.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/World.h"
#include "GUI/Tour/VornicVRTooltipActor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "GUI/VornicHUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "Input/HittestGrid.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicHardwareManager.h"
#include "Materials/MaterialInterface.h"
#include "Slate/SObjectWidget.h"
#include "Widgets/SWidget.h"
#include "Widgets/SWindow.h"

namespace VornicVRTooltipSubsystemParts
{
	// Two tips' texts are the same tip when they differ at most in letter case.
	bool SameTipText(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }

	bool HasToolTip(const SWidget& Widget) { return Widget.GetToolTip().IsValid() || !Widget.GetToolTipText().IsEmpty(); }

	// The first text block with a text met walking the user widget's tree from its root.
	FString FirstTextOf(const UUserWidget& UserWidget)
	{
		FString Found;
		if (UserWidget.WidgetTree && UserWidget.WidgetTree->RootWidget)
		{
			UWidgetTree::ForWidgetAndChildren(UserWidget.WidgetTree->RootWidget, [&Found](UWidget* Widget) {
				// The walk goes on over the whole tree, so the cast is skipped once Found has a
				// text. A block with empty text leaves Found empty and the next one is tried.
				const UTextBlock* Text = Found.IsEmpty() ? Cast<UTextBlock>(Widget) : nullptr;
				if (Text)
				{
					Found = Text->GetText().ToString();
				}
			});
		}
		return Found;
	}
}

bool UVornicVRTooltipSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
	return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

AVornicVRTooltipActor* UVornicVRTooltipSubsystem::GetTooltipActor() const
{
	return TooltipActor.Get();
}

void UVornicVRTooltipSubsystem::Deinitialize()
{
	// The actor goes with its world.
	TooltipActor.Reset();
	Hovered = FHoveredTip();
	Super::Deinitialize();
}

// One of three signs is enough: XR system flags, a standalone headset as the device, or the
// controller's VR mode. A null Controller only rules out the last.
bool UVornicVRTooltipSubsystem::IsHeadsetView(APlayerController* Controller)
{
	if (UHeadMountedDisplayFunctionLibrary::GetXRSystemFlags() != 0)
	{
		return true;
	}
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	if (Hardware && Hardware->GetDeviceCategory() == EDeviceCategory::eStandaloneHMD)
	{
		return true;
	}
	AVornicController* Viewer = Cast<AVornicController>(Controller);
	return Viewer && Viewer->IsVRMode();
}

TStatId UVornicVRTooltipSubsystem::GetStatId() const
{
	RETURN_QUICK_DECLARE_CYCLE_STAT(UVornicVRTooltipSubsystem, STATGROUP_Tickables);
}

void UVornicVRTooltipSubsystem::Tick(float DeltaTime)
{
	UWorld* World = GetWorld();
	if (!World || !World->HasBegunPlay() || World->IsTearingDown())
	{
		return;
	}
	APlayerController* Controller = VornicLocalPlayer::GetController(World);
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	FHoveredTip New;
	if (!Pawn || !IsHeadsetView(Controller) || !FindHoveredTip(Pawn, New))
	{
		Hovered = FHoveredTip();
		HoverTime = 0.f;
		HideTip();
		return;
	}
	// Compared before Hovered is replaced. Widget and text must both match, so a text that changes
	// under a resting pointer starts the dwell again.
	const bool bSameTip = New.Widget.Pin() == Hovered.Widget.Pin() && VornicVRTooltipSubsystemParts::SameTipText(New.Text, Hovered.Text);
	// Replaced even when the tip is the same, so that ShowCurrent works with this frame's
	// geometry.
	Hovered = MoveTemp(New);
	if (!bSameTip)
	{
		HoverTime = 0.f;
		HideTip();
		return;
	}
	// A negative or non-finite frame time counts as zero; a NaN added once would stay in the sum
	// and the comparison below would fail from then on.
	HoverTime += FMath::IsFinite(DeltaTime) ? FMath::Max(0.f, DeltaTime) : 0.f;
	if (HoverTime >= DwellSeconds)
	{
		// Every frame, so that the tip follows a moving panel.
		ShowCurrent(Controller);
	}
}

// Gathers the pointers of the pawn and of its child actors, one level deep. Out is written only
// when the result is true.
bool UVornicVRTooltipSubsystem::FindHoveredTip(APawn* Pawn, FHoveredTip& Out) const
{
	if (!IsValid(Pawn))
	{
		return false;
	}
	TArray<UWidgetInteractionComponent*> Pointers;
	Pawn->GetComponents(Pointers);
	for (AActor* Owned : Pawn->GetChildren())
	{
		if (IsValid(Owned))
		{
			TArray<UWidgetInteractionComponent*> OwnedPointers;
			Owned->GetComponents(OwnedPointers);
			Pointers.Append(OwnedPointers);
		}
	}
	const TSharedPtr<SWidget> Shown = Hovered.Widget.Pin();
	bool bFound = false;
	for (UWidgetInteractionComponent* Pointer : Pointers)
	{
		FHoveredTip Tip;
		if (!FindTipUnder(Pointer, Tip))
		{
			continue;
		}
		// The tip already hovered wins over an earlier pointer's find. If the first pointer rests
		// on B and the second still on A, the hovered one, A is returned and its dwell time goes
		// on.
		if (Shown && Tip.Widget.Pin() == Shown)
		{
			Out = MoveTemp(Tip);
			return true;
		}
		if (!bFound)
		{
			Out = MoveTemp(Tip);
			bFound = true;
		}
	}
	return bFound;
}

bool UVornicVRTooltipSubsystem::FindTipUnder(UWidgetInteractionComponent* Pointer, FHoveredTip& Out)
{
	if (!IsValid(Pointer) || !Pointer->IsActive() || !Pointer->IsOverHitTestVisibleWidget())
	{
		return false;
	}
	UWidgetComponent* Panel = Pointer->GetHoveredWidgetComponent();
	if (!IsValid(Panel) || !Panel->IsVisible())
	{
		return false;
	}
	const TSharedPtr<SWindow> Window = Panel->GetSlateWindow();
	if (!Window)
	{
		return false;
	}
	// The path runs from the outermost widget to the innermost, so walking it backwards gives the
	// deepest widget with a readable tip. A widget whose text comes out empty passes the search on
	// to its parent. The true argument ignores the enabled state, so disabled widgets can give
	// tips too.
	const TArray<FWidgetAndPointer> Path = Window->GetHittestGrid().GetBubblePath(Pointer->Get2DHitLocation(), 0.f, true, INDEX_NONE);
	for (int32 Index = Path.Num() - 1; Index >= 0; --Index)
	{
		const TSharedRef<SWidget>& Widget = Path[Index].GetWidget();
		if (!VornicVRTooltipSubsystemParts::HasToolTip(*Widget))
		{
			continue;
		}
		FString Text = ReadTipText(*Widget);
		if (Text.IsEmpty())
		{
			continue;
		}
		Out.Component = Panel;
		Out.Widget = Widget;
		Out.Geometry = Path[Index].GetGeometry();
		Out.Text = MoveTemp(Text);
		return true;
	}
	return false;
}

// A tooltip widget takes precedence over plain tooltip text: when it yields no text, the plain
// text is not tried.
FString UVornicVRTooltipSubsystem::ReadTipText(const SWidget& Owner)
{
	static const FName ObjectWidgetType(TEXT("SObjectWidget"));
	const TSharedPtr<SWidget> ToolTip = Owner.GetToolTip();
	if (!ToolTip)
	{
		return Owner.GetToolTipText().ToString();
	}
	// The static cast below holds only for SObjectWidget, the Slate wrapper of a user widget, so
	// the type name is checked first. Other tooltip widgets give an empty text.
	if (ToolTip->GetType() != ObjectWidgetType)
	{
		return FString();
	}
	UUserWidget* UserWidget = static_cast<const SObjectWidget&>(*ToolTip).GetWidgetObject();
	if (!UserWidget)
	{
		return FString();
	}
	if (UVornicNewPortalTooltip* PortalTip = Cast<UVornicNewPortalTooltip>(UserWidget))
	{
		return PortalTip->GetTipText();
	}
	return VornicVRTooltipSubsystemParts::FirstTextOf(*UserWidget);
}

// Only hides the component; the actor stays and is used again for the next tip.
void UVornicVRTooltipSubsystem::HideTip()
{
	AVornicVRTooltipActor* Actor = TooltipActor.Get();
	UWidgetComponent* Component = IsValid(Actor) ? Actor->WidgetComponent : nullptr;
	if (Component && Component->IsVisible())
	{
		Component->SetVisibility(false);
	}
}

// Works out the tip's place in panel pixels first, then carries that point into the world through
// the panel's transform.
void UVornicVRTooltipSubsystem::ShowCurrent(APlayerController* Controller)
{
	UWidgetComponent* Panel = Hovered.Component.Get();
	UWorld* World = GetWorld();
	if (!IsValid(Panel) || !World)
	{
		return;
	}
	AVornicVRTooltipActor* Actor = TooltipActor.Get();
	if (!IsValid(Actor))
	{
		FActorSpawnParameters Params;
		Params.ObjectFlags |= RF_Transient;
		Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		Actor = World->SpawnActor<AVornicVRTooltipActor>(AVornicVRTooltipActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, Params);
		if (!Actor || !Actor->WidgetComponent)
		{
			return;
		}
		TooltipActor = Actor;
	}

	// Panels drawn over the scene get a tip drawn over the scene too.
	UMaterialInterface* Material = nullptr;
	if (const AVornicHUD* Hud = Controller ? Cast<AVornicHUD>(Controller->GetHUD()) : nullptr)
	{
		if (Hud->WidgetDrawOnTopMaterial && Panel->GetMaterial(0) == Hud->WidgetDrawOnTopMaterial)
		{
			Material = Hud->WidgetDrawOnTopMaterial;
		}
	}
	// Has to come before GetDrawSize below, because it fits the draw size to this text.
	Actor->ShowTip(Hovered.Text, Material);
	UWidgetComponent* TipComponent = Actor->WidgetComponent;

	// Lengths in the panel's render-target pixels.
	const FGeometry& Geometry = Hovered.Geometry;
	// The lower bound keeps the tip's scale above zero.
	const double Scale = FMath::Max(double(Geometry.Scale), 0.0001);
	const FVector2D TopLeft = Geometry.GetAccumulatedRenderTransform().TransformPoint(FVector2D(0.0, 0.0));
	const FVector2D Size = Geometry.GetAccumulatedRenderTransform().TransformVector(Geometry.GetLocalSize());
	const FVector2D TipDraw = TipComponent->GetDrawSize();
	const double TipWidth = TipDraw.X * Scale;
	const double TipHeight = (TipDraw.Y > 0.0 ? TipDraw.Y : double(FallbackTipHeight)) * Scale;
	const double Margin = double(TipMargin) * Scale;
	const FVector2D PanelDraw = Panel->GetCurrentDrawSize();

	double CentreX = TopLeft.X + Size.X * 0.5;
	if (TipWidth > 0.0 && TipWidth < PanelDraw.X)
	{
		// Keeps the tip within the panel's sides: on a panel 1000 wide, a tip 200 wide over a
		// widget centred at 40 moves to 100. A tip as wide as the panel or wider stays centred on
		// the widget, since the clamp would have no valid range.
		CentreX = FMath::Clamp(CentreX, TipWidth * 0.5, PanelDraw.X - TipWidth * 0.5);
	}
	double AnchorY;
	double TipPivotY;
	// With the widget's top at 20, a margin of 8 and a tip height of 30, the tip would start at
	// -18, so it goes below. The pivot follows the choice: 0 anchors the tip's top edge, 1 its
	// bottom edge.
	if (TopLeft.Y - Margin - TipHeight < 0.0)
	{
		// No room above: the tip hangs below the widget.
		AnchorY = TopLeft.Y + Size.Y + Margin;
		TipPivotY = 0.0;
	}
	else
	{
		AnchorY = TopLeft.Y - Margin;
		TipPivotY = 1.0;
	}

	// The panel lies in its component's local Y-Z plane, facing local +X.
	const FTransform PanelTransform = Panel->GetComponentTransform();
	const FVector2D PanelPivot = Panel->GetPivot();
	// Pixels grow to the right and down while local Y and Z grow to the viewer's left and up,
	// hence pivot minus pixel. On a 1000 by 600 panel with a centred pivot, pixel (1000, 0)
	// becomes Y -500, Z 300.
	const FVector Anchor = PanelTransform.TransformPosition(FVector(0.0, PanelDraw.X * PanelPivot.X - CentreX, PanelDraw.Y * PanelPivot.Y - AnchorY));
	const FVector Normal = Panel->GetForwardVector();
	const APlayerCameraManager* Camera = Controller ? Controller->PlayerCameraManager : nullptr;
	// Without a camera the eye is put in front of the panel, which selects the front branch below.
	const FVector Eye = Camera ? Camera->GetCameraLocation() : Anchor + Normal;
	FQuat Rotation = PanelTransform.GetRotation();
	FVector Location;
	if (FVector::DotProduct(Eye - Anchor, Normal) >= 0.0)
	{
		// Half a unit off the surface, so that tip and panel do not share a plane and flicker.
		Location = Anchor + Normal * 0.5;
	}
	else
	{
		// Seen from behind: the tip turns round to the viewer's side.
		Rotation = Rotation * FQuat(FVector::UpVector, UE_DOUBLE_PI);
		Location = Anchor - Normal * 0.5;
	}
	// One tip pixel covers Scale panel pixels. The absolute value drops the sign of a mirrored
	// panel scale.
	const FVector TipScale = PanelTransform.GetScale3D().GetAbs() * Scale;
	TipComponent->SetPivot(FVector2D(0.5, TipPivotY));
	TipComponent->SetWorldTransform(FTransform(Rotation, Location, TipScale));
}
