// Widget components in screen space: the widget over the player's view at the component's projected
// place, as a canvas in the game viewport's widgets.
#include "Blueprint/UserWidget.h"
#include "Components/WidgetComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Layout/Children.h"
#include "Widgets/Layout/SConstraintCanvas.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWindow.h"

namespace
{
	// Screen-space widgets sit with the viewport's widgets, under those added at z-order 0 and up.
	constexpr int32 ScreenLayerZOrder = -100;
}

void UWidgetComponent::SetWidgetSpace(EWidgetSpace NewSpace)
{
	if (NewSpace == Space)
	{
		return;
	}
	// What is shown moves between the component's own window and the viewport.
	if (Space == EWidgetSpace::Screen)
	{
		RemoveScreenLayer();
	}
	else if (SlateWindow)
	{
		SlateWindow->SetContent(SNullWidget::NullWidget);
	}
	Space = NewSpace;
	bRedrawRequested = true;
	UpdateWidget();
}

void UWidgetComponent::UpdateScreenLayer()
{
	UWorld* World = GetWorld();
	UGameViewportClient* Viewport = World ? World->GetGameViewport() : nullptr;
	TSharedPtr<SWidget> Content = SlateWidget;
	if (!Content && Widget)
	{
		Content = Widget->TakeWidget();
	}
	if (!Viewport || !Content || !IsRegistered())
	{
		RemoveScreenLayer();
		return;
	}
	// A new viewport or a new widget to show makes the layer anew.
	const bool bSameContent = ScreenLayer && ScreenLayer->GetChildren()->Num() == 1 && &ScreenLayer->GetChildren()->GetChildAt(0).Get() == Content.Get();
	if (!bSameContent || ScreenViewport.Get() != Viewport)
	{
		RemoveScreenLayer();
		const TWeakObjectPtr<UWidgetComponent> Self(this);
		ScreenLayer = SNew(SConstraintCanvas)
			.Visibility(TAttribute<EVisibility>::CreateLambda([Self]() {
				return Self.IsValid() && Self->bOnScreen ? EVisibility::SelfHitTestInvisible : EVisibility::Collapsed;
			}))
			+ SConstraintCanvas::Slot()
				.Anchors(FAnchors(0.f))
				.Offset(TAttribute<FMargin>::CreateLambda([Self]() {
					const UWidgetComponent* C = Self.Get();
					return C ? FMargin(float(C->ScreenPosition.X), float(C->ScreenPosition.Y), float(C->DrawSize.X), float(C->DrawSize.Y)) : FMargin(0.f);
				}))
				.Alignment(TAttribute<FVector2D>::CreateLambda([Self]() { return Self.IsValid() ? Self->Pivot : FVector2D(0.5, 0.5); }))
				.AutoSize(TAttribute<bool>::CreateLambda([Self]() { return Self.IsValid() && Self->bDrawAtDesiredSize; }))
			[
				Content.ToSharedRef()
			];
		Viewport->AddViewportWidgetContent(ScreenLayer.ToSharedRef(), ScreenLayerZOrder);
		ScreenViewport = Viewport;
	}
	// The player who sees it: the widget's owner, else the first local player of the world.
	APlayerController* Player = Widget ? Widget->GetOwningPlayer() : nullptr;
	if (!Player && World->GetGameInstance())
	{
		Player = World->GetGameInstance()->GetFirstLocalPlayerController(World);
	}
	FVector2D Pixels;
	bOnScreen = IsVisible() && Player && Player->ProjectWorldLocationToScreen(GetComponentLocation(), Pixels, true) && !Pixels.ContainsNaN();
	if (bOnScreen)
	{
		const float Scale = Viewport->GetDPIScale();
		ScreenPosition = Pixels / double(Scale > 0.f ? Scale : 1.f);
	}
}

void UWidgetComponent::RemoveScreenLayer()
{
	if (UGameViewportClient* Viewport = ScreenViewport.Get(); Viewport && ScreenLayer)
	{
		Viewport->RemoveViewportWidgetContent(ScreenLayer.ToSharedRef());
	}
	ScreenLayer.Reset();
	ScreenViewport.Reset();
	bOnScreen = false;
}
