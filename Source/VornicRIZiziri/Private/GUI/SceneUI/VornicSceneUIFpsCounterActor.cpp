#include "GUI/SceneUI/VornicSceneUIFpsCounterActor.h"

#include "Blueprint/UserWidget.h"
#include "Camera/CameraComponent.h"
#include "Components/WidgetComponent.h"

AVornicSceneUIFpsCounterActor::AVornicSceneUIFpsCounterActor()
{
	Panel = CreateDefaultSubobject<UWidgetComponent>(TEXT("Panel"));
	SetRootComponent(Panel);
	Panel->SetDrawSize(FVector2D(320.0, 120.0));
	Panel->SetTwoSided(true);
	Panel->SetCastShadow(false);
}

void AVornicSceneUIFpsCounterActor::Present(UUserWidget* Widget, UCameraComponent* InCamera, EVornicFpsCorner InCorner)
{
	Corner = InCorner;
	Camera = InCamera;
	if (Panel->GetWidget() != Widget)
	{
		Panel->SetWidget(Widget);
	}
	Panel->SetVisibility(Widget != nullptr);
	if (InCamera != nullptr)
	{
		// A panel 1 m ahead, a little off the view's centre towards its corner.
		const bool bLeft = Corner == EVornicFpsCorner::TopLeft || Corner == EVornicFpsCorner::BottomLeft;
		const bool bBottom = Corner == EVornicFpsCorner::BottomRight || Corner == EVornicFpsCorner::BottomLeft;
		const FTransform View = InCamera->GetComponentTransform();
		const FVector Offset(100.0, bLeft ? -30.0 : 30.0, bBottom ? -20.0 : 20.0);
		SetActorLocationAndRotation(View.TransformPosition(Offset), (-View.GetRotation().GetForwardVector()).Rotation());
	}
}

UUserWidget* AVornicSceneUIFpsCounterActor::GetPresentedWidget() const
{
	return Panel ? Panel->GetWidget() : nullptr;
}
