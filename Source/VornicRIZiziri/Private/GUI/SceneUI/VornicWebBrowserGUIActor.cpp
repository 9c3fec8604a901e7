#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"

#include "Components/WidgetComponent.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "SceneNodes/VornicTransformNode.h"

AVornicWebBrowserGUIActor::AVornicWebBrowserGUIActor()
{
	bReplicates = true;
	bOwnedByLocalPlayer = true;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	WorldWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("WorldWidgetComponent"));
	WorldWidgetComponent->SetupAttachment(GetRootComponent());
	WorldWidgetComponent->SetMobility(EComponentMobility::Movable);
}

void AVornicWebBrowserGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	ActivateGUI();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::TrueColor, WorldWidgetComponent);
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
