/*
 * Shows one tooltip as a widget placed in the world. The constructor prepares a hidden component
 * without collision; ShowTip makes the tip widget on first use, lays it out, fits the draw size to
 * it and turns it visible. Placing the component, with its pivot and scale, is left to the caller.
 */
#include "GUI/Tour/VornicVRTooltipActor.h"

#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "Materials/MaterialInterface.h"
#include "VornicTrueColorUI.h"
#include "Widgets/SWidget.h"

AVornicVRTooltipActor::AVornicVRTooltipActor()
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = false;
	SetActorEnableCollision(false);

	WidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("TipWidget"));
	SetRootComponent(WidgetComponent);
	WidgetComponent->SetWidgetSpace(EWidgetSpace::World);
	WidgetComponent->SetDrawAtDesiredSize(false);
	WidgetComponent->SetBlendMode(EWidgetBlendMode::Transparent);
	WidgetComponent->SetTwoSided(false);
	WidgetComponent->SetPivot(FVector2D(0.5, 1.0));
	WidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	WidgetComponent->SetGenerateOverlapEvents(false);
	WidgetComponent->SetCastShadow(false);
	WidgetComponent->SetWindowFocusable(false);
	FVornicTrueColorUI::MarkAsOverlay(WidgetComponent);
	WidgetComponent->SetTickWhenOffscreen(true);
	WidgetComponent->SetTranslucentSortPriority(TipSortPriority);
	WidgetComponent->SetVisibility(false);
}

void AVornicVRTooltipActor::ShowTip(const FString& Text, UMaterialInterface* Material)
{
	if (!WidgetComponent)
	{
		return;
	}
	if (!Tip)
	{
		Tip = CreateWidget<UVornicNewPortalTooltip>(GetWorld(), UVornicNewPortalTooltip::StaticClass(), TEXT("VRTooltip"));
		if (!Tip)
		{
			return;
		}
		Tip->SetTipText(Text);
		WidgetComponent->SetWidget(Tip);
		// The layout pass has to run before the desired size is read below, or that size would not
		// match the new text.
		Tip->TakeWidget()->SlatePrepass(1.f);
	}
	else if (!Tip->GetTipText().Equals(Text, ESearchCase::IgnoreCase))
	{
		Tip->SetTipText(Text);
		Tip->TakeWidget()->SlatePrepass(1.f);
	}
	const FVector2D Desired = Tip->TakeWidget()->GetDesiredSize();
	if (Desired.X > 0.0 && Desired.Y > 0.0)
	{
		// Rounded up so that no part of a pixel is cut off: 120.3 by 31 gives 121 by 31. An empty
		// size leaves the draw size as it was.
		WidgetComponent->SetDrawSize(FVector2D(double(FMath::CeilToInt32(Desired.X)), double(FMath::CeilToInt32(Desired.Y))));
	}
	if (Material != AppliedMaterial)
	{
		AppliedMaterial = Material;
		WidgetComponent->SetMaterial(0, Material);
	}
	WidgetComponent->SetVisibility(true);
}
