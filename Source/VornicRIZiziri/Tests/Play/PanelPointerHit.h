// A blocking hit on a component at a world point, traced from a viewpoint as a hand's laser or a
// mouse ray would make it; for panels, at a point of the widget's draw surface.
#pragma once

#include "Components/Widget.h"
#include "Components/WidgetComponent.h"
#include "Engine/HitResult.h"
#include "GUI/VornicGUIActor.h"
#include "Layout/WidgetPath.h"
#include "Misc/Optional.h"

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

	// A hit on the panel at the first point of its draw surface (rows of Step pixels) whose traced
	// widgets include Widget; unset when none does.
	inline TOptional<FHitResult> PanelPointerHitOn(UWidgetComponent* Panel, const UWidget* Widget, const FVector& From, double Step = 8.0)
	{
		const TSharedPtr<SWidget> Slate = Widget ? Widget->GetCachedWidget() : nullptr;
		if (!Slate.IsValid())
		{
			return {};
		}
		const FVector2D Draw = Panel->GetDrawSize();
		for (double Y = Step / 2; Y < Draw.Y; Y += Step)
		{
			for (double X = Step / 2; X < Draw.X; X += Step)
			{
				const FHitResult Hit = PanelPointerHit(Panel, FVector2D(X, Y), From);
				FWidgetPath Path;
				AVornicGUIActor::TraceWidgetPath(Hit, Panel, Path);
				if (Path.ContainsWidget(Slate.Get()))
				{
					return Hit;
				}
			}
		}
		return {};
	}
}
