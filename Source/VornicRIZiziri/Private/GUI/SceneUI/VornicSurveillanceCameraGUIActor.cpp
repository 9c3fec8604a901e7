#include "GUI/SceneUI/VornicSurveillanceCameraGUIActor.h"

#include "Components/Image.h"
#include "Components/WidgetComponent.h"
#include "Engine/Texture.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"

namespace VornicSurveillanceCameraGUIActorLocal
{
	const TCHAR* const CameraClassPath = TEXT("/Game/VornicGUI/VornicSurveillanceCameraUI.VornicSurveillanceCameraUI_C");
}

void UVornicSurveillanceCameraWidget::SetImageResource(UTexture* Texture)
{
	DrawingBrush.SetResourceObject(Texture);
	if (UImage* Picture = Cast<UImage>(GetWidgetFromName(TEXT("Picture"))))
	{
		Picture->SetBrush(DrawingBrush);
	}
}

UTexture* UVornicSurveillanceCameraWidget::GetImageResource() const
{
	return Cast<UTexture>(DrawingBrush.GetResourceObject());
}

AVornicSurveillanceCameraGUIActor::AVornicSurveillanceCameraGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = false;
	// The node places the panel through its root and sizes the screen below it.
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	SurveillanceCameraWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("SurveillanceCameraWidget"));
	SurveillanceCameraWidgetComponent->SetupAttachment(GetRootComponent());
	SurveillanceCameraWidgetComponent->SetMobility(EComponentMobility::Movable);
	SurveillanceCameraWidgetComponent->SetTwoSided(true);
	SurveillanceCameraWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
	// Looked up again until the layout is found (the content may not be registered yet).
	static UClass* CameraClass = nullptr;
	if (!CameraClass)
	{
		CameraClass = LoadClass<UVornicSurveillanceCameraWidget>(nullptr, VornicSurveillanceCameraGUIActorLocal::CameraClassPath, nullptr, LOAD_NoWarn);
	}
	SurveillanceCameraWidgetComponent->SetWidgetClass(CameraClass);
}

UVornicSurveillanceCameraWidget* AVornicSurveillanceCameraGUIActor::GetSurveillanceCameraWidget() const
{
	if (SurveillanceCameraWidget)
	{
		return SurveillanceCameraWidget;
	}
	return SurveillanceCameraWidgetComponent ? Cast<UVornicSurveillanceCameraWidget>(SurveillanceCameraWidgetComponent->GetUserWidgetObject())
											 : nullptr;
}

void AVornicSurveillanceCameraGUIActor::ShowSurveillanceCamera(bool bShow)
{
	bShown = bShow;
	if (UVornicSurveillanceCameraWidget* Widget = GetSurveillanceCameraWidget())
	{
		Widget->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Hidden);
	}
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
