#include "GUI/VornicHubMenuGUIActor.h"

#include "Components/WidgetComponent.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/VornicHUD.h"

AVornicHubMenuGUIActor::AVornicHubMenuGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	MenuWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("MenuWidget"));
	SetRootComponent(MenuWidgetComponent);
	MenuWidgetComponent->SetMobility(EComponentMobility::Movable);
	MenuWidgetComponent->SetDrawSize(FVector2D(1024.0, 768.0));
	MenuWidgetComponent->SetRelativeScale3D(FVector(0.125));
	MenuWidgetComponent->SetTwoSided(true);
	MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	MenuWidgetComponent->SetVisibility(false, true);
}

void AVornicHubMenuGUIActor::BeginPlay()
{
	Super::BeginPlay();
	HostNewSceneUI();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::Masked, MenuWidgetComponent);
}

void AVornicHubMenuGUIActor::EndPlay(const EEndPlayReason::Type Reason)
{
	const APlayerController* Owner = Cast<APlayerController>(GetOwner());
	if (AVornicHUD* Hud = IsValid(Owner) ? Cast<AVornicHUD>(Owner->GetHUD()) : nullptr; Hud && SceneUIRoot)
	{
		Hud->DetachSceneUIController(SceneUIRoot);
	}
	Super::EndPlay(Reason);
}

void AVornicHubMenuGUIActor::HostNewSceneUI()
{
	APlayerController* Owner = Cast<APlayerController>(GetOwner());
	if (SceneUIRoot || !IsValid(Owner) || !MenuWidgetComponent)
	{
		return;
	}
	SceneUIRoot = CreateWidget<UVornicSceneUIVRRoot>(Owner);
	if (!SceneUIRoot)
	{
		return;
	}
	MenuWidgetComponent->SetWidget(SceneUIRoot);
	MenuWidgetComponent->SetDrawSize(FVector2D(400.0, 700.0));
	MenuWidgetComponent->SetRelativeScale3D(FVector(0.17));
	SceneUIRoot->SetUIVisible(false, false);
	if (AVornicHUD* Hud = Cast<AVornicHUD>(Owner->GetHUD()))
	{
		if (UVornicSceneUIController* Controller = Hud->AttachSceneUIController(SceneUIRoot))
		{
			Controller->SetVRMenuActor(this);
		}
	}
}

void AVornicHubMenuGUIActor::ShowMenu(bool bShow)
{
	bMenuShown = bShow;
	if (MenuWidgetComponent)
	{
		MenuWidgetComponent->SetVisibility(bShow, true);
	}
	if (SceneUIRoot)
	{
		SceneUIRoot->SetUIVisible(bShow, false);
	}
	if (bShow)
	{
		ActivateGUI();
		return;
	}
	DeactivateGUI();
	EndMove();
}

void AVornicHubMenuGUIActor::ShowSearchPanel(bool bShow)
{
	if (SceneUIRoot)
	{
		if (bShow && bMenuShown)
		{
			SceneUIRoot->ShowPanel(EVornicSceneUITool::Search, false);
		}
		else if (SceneUIRoot->IsPanelShown(EVornicSceneUITool::Search))
		{
			SceneUIRoot->ShowPanel(EVornicSceneUITool::None, false);
		}
	}
}

bool AVornicHubMenuGUIActor::IsSearchPanelShown() const
{
	return SceneUIRoot && SceneUIRoot->IsPanelShown(EVornicSceneUITool::Search);
}

bool AVornicHubMenuGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	LastHits.Add(InteractionID, Hit);
	if (MovingInteractor == InteractionID)
	{
		const FVector Direction = (Hit.TraceEnd - Hit.TraceStart).GetSafeNormal();
		if (!Direction.IsZero() && !Direction.ContainsNaN())
		{
			SetActorLocation(Hit.TraceStart + Direction * HoldDistance + HoldOffset);
		}
		return true;
	}
	// Otherwise only a hit on the menu's widgets counts, not one on the bare panel.
	if (Hit.GetComponent() != MenuWidgetComponent)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, MenuWidgetComponent, Path);
	return IsValidHitOnWidget(Path);
}

void AVornicHubMenuGUIActor::OnPress(int32 InteractionID)
{
	if (!bMenuShown || MovingInteractor != INDEX_NONE)
	{
		return;
	}
	MovingInteractor = InteractionID;
	if (const FHitResult* Hit = LastHits.Find(InteractionID))
	{
		HoldDistance = FVector::Dist(Hit->TraceStart, Hit->Location);
		HoldOffset = GetActorLocation() - Hit->Location;
	}
	else
	{
		HoldDistance = 0.0;
		HoldOffset = FVector::ZeroVector;
	}
	if (SceneUIRoot)
	{
		SceneUIRoot->SetDragActive(true);
	}
}

void AVornicHubMenuGUIActor::OnRelease(int32 InteractionID)
{
	if (MovingInteractor == InteractionID)
	{
		EndMove();
	}
}

void AVornicHubMenuGUIActor::EndGUIHit(int32 InteractionID)
{
	LastHits.Remove(InteractionID);
	OnRelease(InteractionID);
}

void AVornicHubMenuGUIActor::EndMove()
{
	MovingInteractor = INDEX_NONE;
	if (SceneUIRoot)
	{
		SceneUIRoot->SetDragActive(false);
	}
}

void AVornicHubMenuGUIActor::ReloadInteractionMode()
{
	const APlayerController* Owner = Cast<APlayerController>(GetOwner());
	if (AVornicHUD* Hud = SceneUIRoot && Owner ? Cast<AVornicHUD>(Owner->GetHUD()) : nullptr)
	{
		Hud->NotifySceneUIModeChanged();
	}
}
