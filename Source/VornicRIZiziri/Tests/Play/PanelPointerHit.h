// A blocking hit on a component at a world point, traced from a viewpoint as a hand's laser or a
// mouse ray would make it; for panels, at a point of the widget's draw surface.
#pragma once

#include "Components/WidgetComponent.h"
#include "Engine/HitResult.h"

namespace VornicPlayTests
{
	inline FHitResult PointerHitAt(UPrimitiveComponent* Component, const FVector& Where, const FVector& From)
	{
		FHitResult Hit;
		Hit.Component = Component;
		Hit.ImpactPoint = Hit.Location = Where;
		Hit.TraceStart = From;
		Hit.TraceEnd = From + 2.0 * (Where - From);
		Hit.bBlockingHit = true;
		return Hit;
	}

	inline FHitResult PanelPointerHit(UWidgetComponent* Panel, const FVector2D& Local, const FVector& From)
	{
		return PointerHitAt(Panel, Panel->GetWorldLocationOfLocalPoint(Local), From);
	}
}
