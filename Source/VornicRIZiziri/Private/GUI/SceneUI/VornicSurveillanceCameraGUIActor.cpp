#include "GUI/SceneUI/VornicSurveillanceCameraGUIActor.h"

#include "Components/WidgetComponent.h"
#include "SceneNodes/VornicTransformNode.h"

AVornicSurveillanceCameraGUIActor::AVornicSurveillanceCameraGUIActor()
{
	bReplicates = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	SurveillanceCameraWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("SurveillanceCameraWidgetComponent"));
	SurveillanceCameraWidgetComponent->SetupAttachment(GetRootComponent());
	SurveillanceCameraWidgetComponent->SetMobility(EComponentMobility::Movable);
	SurveillanceCameraWidget = CreateDefaultSubobject<UVornicSurveillanceCameraWidget>(TEXT("SurveillanceCameraWidget"));
}

void AVornicSurveillanceCameraGUIActor::ShowSurveillanceCamera(bool bShow)
{
	bShown = bShow;
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetVisibility(bShow, true);
	}
}

void AVornicSurveillanceCameraGUIActor::SetSurveillanceCameraOwner(AVornicTransformNode* Node)
{
	OwnerNode = Node;
}

AVornicTransformNode* AVornicSurveillanceCameraGUIActor::GetSurveillanceCameraOwner() const
{
	return OwnerNode.Get();
}
