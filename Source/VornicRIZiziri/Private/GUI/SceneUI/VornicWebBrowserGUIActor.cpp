#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"

#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	constexpr double ReuseSeconds = 0.3;
	constexpr double UnseenSeconds = 5.0;
}

float FVornicPageRaster::Next(const UWidgetComponent& Widget, const FTransform& PanelWorld, FVector2D Size)
{
	const UWorld* World = Widget.GetWorld();
	const double Now = World ? World->GetRealTimeSeconds() : 0.0;
	if (LastScale > 0.f && LastTime >= 0.0 && Now - LastTime < ReuseSeconds)
	{
		return LastScale;
	}
	// The panel's two ends along its width, projected into the first player's view.
	const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
	FVector2D A;
	FVector2D B;
	const FVector Left = PanelWorld.TransformPosition(FVector(0, -0.5 * Size.X, 0));
	const FVector Right = PanelWorld.TransformPosition(FVector(0, 0.5 * Size.X, 0));
	if (Controller && Controller->ProjectWorldLocationToScreen(Left, A, false) && Controller->ProjectWorldLocationToScreen(Right, B, false))
	{
		LastSeenTime = Now;
		const double Pixels = FVector2D::Distance(A, B);
		return FMath::Clamp(float(Pixels / FMath::Max(1.0, BaseSize.X)), 1.f, 4.f);
	}
	if (LastSeenTime < 0.0 || Now - LastSeenTime > UnseenSeconds)
	{
		return 1.f;
	}
	return LastScale > 0.f ? LastScale : 1.f;
}

float FVornicPageRaster::Fitted(double Width) const
{
	if (!FMath::IsFinite(Width) || BaseSize.X <= 0.0)
	{
		return 1.f;
	}
	return FMath::Clamp(float(Width / BaseSize.X), 1.f, 4.f);
}

FVector2D FVornicPageRaster::DrawSize(float Scale) const
{
	return FVector2D(FMath::CeilToDouble(BaseSize.X * Scale), FMath::CeilToDouble(BaseSize.Y * Scale));
}

void FVornicPageRaster::Applied(float Scale, double Time)
{
	LastScale = Scale;
	LastTime = Time;
}

FVector2D FVornicPageRaster::ScaleFor(const UWidgetComponent& Widget, FVector2D Size)
{
	const FVector2D Current = Widget.GetCurrentDrawSize();
	if (Current.X > 0.0 && Current.Y > 0.0)
	{
		RecordedDrawSize = Current;
		return Current;
	}
	return Size;
}

bool FVornicPageRaster::DrawSizeArrived(const UWidgetComponent& Widget) const
{
	const FVector2D Current = Widget.GetCurrentDrawSize();
	return Current.X > 0.0 && Current.Y > 0.0 && (FMath::Abs(Current.X - RecordedDrawSize.X) > 1e-4 || FMath::Abs(Current.Y - RecordedDrawSize.Y) > 1e-4);
}

AVornicWebBrowserGUIActor::AVornicWebBrowserGUIActor()
{
	bReplicates = true;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	WorldWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("WorldWidgetComponent"));
	WorldWidgetComponent->SetupAttachment(GetRootComponent());
	WorldWidgetComponent->SetMobility(EComponentMobility::Movable);
}

void AVornicWebBrowserGUIActor::Clients_Destroy_Implementation()
{
	Destroy();
}

void AVornicWebBrowserGUIActor::SetWebBrowserOwner(AVornicTransformNode* Node)
{
	OwnerNode = Node;
	if (IsValid(Node) && !bFreePlacement)
	{
		SetActorLocation(Node->GetActorLocation());
	}
}

AVornicTransformNode* AVornicWebBrowserGUIActor::GetWebBrowserOwner() const
{
	return OwnerNode.Get();
}

void AVornicWebBrowserGUIActor::LoadContent()
{
	LoadedHTML = PanelHTML;
	LoadedURL = PanelHTML.IsEmpty() ? PanelURL : FString();
	++NumLoads;
}

UWidgetComponent* AVornicWebBrowserGUIActor::GetShownWidgetComponent() const
{
	return WorldWidgetComponent;
}

void AVornicWebBrowserGUIActor::SetWidgetComponentsSize(FVector2D DrawSize, float Scale)
{
	if (WorldWidgetComponent)
	{
		WorldWidgetComponent->SetDrawSize(DrawSize);
	}
	RasterScale = Scale;
}
