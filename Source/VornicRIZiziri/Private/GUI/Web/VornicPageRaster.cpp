/*
 * Picks how finely a web page panel is drawn from the size it covers on screen, and swaps the
 * render target when the draw size changes. Next projects the panel's corners, NeedFromCorners
 * turns them into screen pixels per page pixel, and ScaleForNeed rounds that to a step between 1
 * and 4. Next stores nothing, so its hold time and damping depend on the caller reporting the
 * scale through Applied.
 */
#include "GUI/Web/VornicPageRaster.h"

#include "Characters/VornicLocalPlayer.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	bool HasWidget(const UWidgetComponent& Component)
	{
		return (Component.GetUserWidgetObject() != nullptr || Component.GetSlateWidget().IsValid()) && Component.IsVisible();
	}
}

float FVornicPageRaster::ScaleForNeed(double Need, float InLastScale)
{
	const float Candidate = FMath::Clamp(float(FMath::CeilToDouble(Need * 4.0) * 0.25), 1.f, 4.f);
	// Shrinking waits until the need falls below 80% of the last scale, so a view hovering near a
	// step does not flip between two sizes. With a last scale of 2, a need of 1.7 gives candidate
	// 1.75 but stays at 2, while 1.5 is under 1.6 and drops to 1.5. Growth is immediate.
	if (InLastScale > 0.f && Need >= 0.8 * InLastScale && Candidate < InLastScale)
	{
		return InLastScale;
	}
	return Candidate;
}

double FVornicPageRaster::NeedFromCorners(const FVector2D* const Corners[4]) const
{
	int32 Projected = 0;
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Projected += Corners[Index] != nullptr ? 1 : 0;
	}
	if (Projected == 0)
	{
		return -1.0;
	}
	if (BaseSize.X <= 0.0 || BaseSize.Y <= 0.0)
	{
		// A page of no size has nothing to sharpen.
		return 0.0;
	}
	if (Projected < 4)
	{
		// The panel crosses the edge of the view or the camera plane.
		return 4.0;
	}
	const FVector2D& P0 = *Corners[0];
	const FVector2D& P1 = *Corners[1];
	const FVector2D& P2 = *Corners[2];
	const FVector2D& P3 = *Corners[3];
	// Perspective makes opposite edges differ, so the longer one counts. A page 1000 wide whose
	// edges span 1500 and 1200 pixels needs 1.5.
	const double Wide = FMath::Max((P1 - P0).Size(), (P2 - P3).Size()) / BaseSize.X;
	const double High = FMath::Max((P3 - P0).Size(), (P2 - P1).Size()) / BaseSize.Y;
	return FMath::Max(Wide, High);
}

float FVornicPageRaster::Next(const UWidgetComponent& Component, const FTransform& ComponentToWorld, const FVector2D& Size) const
{
	UWorld* World = Component.GetWorld();
	if (World == nullptr || BaseSize.X <= 0.0 || BaseSize.Y <= 0.0)
	{
		return 1.f;
	}
	// The hold is measured in real time, so it also runs out while the game is paused.
	if (LastScale > 0.f && World->GetRealTimeSeconds() - LastAppliedTime < HoldSeconds)
	{
		return LastScale;
	}
	if (World->GetTimeSeconds() - Component.GetLastRenderTimeOnScreen() > UnseenSeconds)
	{
		return 1.f;
	}
	APlayerController* Player = VornicLocalPlayer::GetController(World);
	ULocalPlayer* Local = Player ? Player->GetLocalPlayer() : nullptr;
	if (Local == nullptr || Local->ViewportClient == nullptr)
	{
		return Fallback();
	}
	// The player camera's view projects the corners: the engine layer keeps no projection of each
	// eye, and in a headset the centre view differs from an eye's only by the eye's small offset.
	const double W = Size.X / 2.0;
	const double H = Size.Y / 2.0;
	// Corners run around the rectangle in the component's YZ plane. NeedFromCorners takes 0-1 and
	// 3-2 as widths and 0-3 and 1-2 as heights, so this order must not change.
	const FVector Local3[4] = {FVector(0, -W, -H), FVector(0, W, -H), FVector(0, W, H), FVector(0, -W, H)};
	FVector2D Screen[4];
	const FVector2D* Corners[4] = {nullptr, nullptr, nullptr, nullptr};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		if (Player->ProjectWorldLocationToScreen(ComponentToWorld.TransformPosition(Local3[Index]), Screen[Index]))
		{
			Corners[Index] = &Screen[Index];
		}
	}
	const double Need = NeedFromCorners(Corners);
	if (Need < 0.0)
	{
		return Fallback();
	}
	return ScaleForNeed(Need, LastScale);
}

float FVornicPageRaster::Fitted(double PixelWidth) const
{
	if (BaseSize.X <= 0.0)
	{
		return 1.f;
	}
	return FMath::Clamp(float(PixelWidth / BaseSize.X), 1.f, 4.f);
}

FVector2D FVornicPageRaster::DrawSize(float Scale) const
{
	// Rounds up to whole pixels: 333 at scale 1.25 is 416.25 and becomes 417.
	return FVector2D(FMath::CeilToDouble(BaseSize.X * Scale), FMath::CeilToDouble(BaseSize.Y * Scale));
}

void FVornicPageRaster::Applied(float Scale, double Time)
{
	LastScale = Scale;
	LastAppliedTime = Time;
}

FVector2D FVornicPageRaster::ScaleFor(const UWidgetComponent& Component, const FVector2D& Requested)
{
	const FVector2D Current = Component.GetCurrentDrawSize();
	RecordedSize = HasWidget(Component) && Current.X > 0.0 && Current.Y > 0.0 ? Current : Requested;
	return RecordedSize;
}

bool FVornicPageRaster::DrawSizeArrived(const UWidgetComponent& Component) const
{
	if (!HasWidget(Component))
	{
		return false;
	}
	const FVector2D Current = Component.GetCurrentDrawSize();
	if (Current.X <= 0.0 || Current.Y <= 0.0)
	{
		return false;
	}
	// Compares with the size ScaleFor recorded, so a change in either direction counts as arrival.
	return FMath::Abs(Current.X - RecordedSize.X) > 1e-4 || FMath::Abs(Current.Y - RecordedSize.Y) > 1e-4;
}

void UVornicPageWidgetComponent::UpdateRenderTarget(FIntPoint DesiredSize)
{
	UTextureRenderTarget2D* Old = RenderTarget;
	if (Old != nullptr && DesiredSize.X > 0 && DesiredSize.Y > 0 && (int32(Old->SizeX) != DesiredSize.X || int32(Old->SizeY) != DesiredSize.Y))
	{
		UTextureRenderTarget2D* Fresh = NewObject<UTextureRenderTarget2D>(this);
		Fresh->ClearColor = Old->ClearColor;
		Fresh->InitCustomFormat(uint32(DesiredSize.X), uint32(DesiredSize.Y), PF_B8G8R8A8, false);
		Fresh->UpdateResourceImmediate(true);
		RenderTarget = Fresh;
		if (MaterialInstance != nullptr)
		{
			// The material must sample the new target before the old one's resource is released
			// below.
			MaterialInstance->SetTextureParameterValue(TEXT("SlateUI"), Fresh);
		}
		MarkRenderStateDirty();
		// The old target's resource goes now, and the target itself is marked: its outer, this
		// component, lives on, so it would otherwise keep every replaced page's pixels.
		Old->ReleaseResource();
		Old->MarkAsGarbage();
	}
	// The target already has the desired size here. A first target, when there was no old one, is
	// left to the base class.
	Super::UpdateRenderTarget(DesiredSize);
}
