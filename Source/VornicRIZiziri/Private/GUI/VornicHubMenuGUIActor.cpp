#include "GUI/VornicHubMenuGUIActor.h"

#include "Components/WidgetComponent.h"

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

void AVornicHubMenuGUIActor::ShowMenu(bool bShow)
{
	bMenuShown = bShow;
	if (MenuWidgetComponent)
	{
		MenuWidgetComponent->SetVisibility(bShow, true);
	}
	if (bShow)
	{
		ActivateGUI();
		return;
	}
	DeactivateGUI();
	bSearchPanelShown = false;
	MovingInteractor = INDEX_NONE;
}

void AVornicHubMenuGUIActor::ShowSearchPanel(bool bShow)
{
	bSearchPanelShown = bShow && bMenuShown;
}

void AVornicHubMenuGUIActor::OnPress(int32 InteractionID)
{
	if (bMenuShown && MovingInteractor == INDEX_NONE)
	{
		MovingInteractor = InteractionID;
	}
}

void AVornicHubMenuGUIActor::OnRelease(int32 InteractionID)
{
	if (MovingInteractor == InteractionID)
	{
		MovingInteractor = INDEX_NONE;
	}
}

void AVornicHubMenuGUIActor::EndGUIHit(int32 InteractionID)
{
	OnRelease(InteractionID);
}
