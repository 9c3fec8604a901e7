#include "GUI/VornicVRPopupGUIActor.h"

#include "Blueprint/UserWidget.h"
#include "Components/WidgetComponent.h"

AVornicVRPopupGUIActor::AVornicVRPopupGUIActor()
{
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	SetRootComponent(Root);
	PopupWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("PopupWidget"));
	PopupWidget->SetupAttachment(Root);
	PopupWidget->SetRelativeLocationAndRotation(FVector(150.0, 0.0, 0.0), FRotator(0.0, 180.0, 0.0));
	PopupWidget->SetDrawSize(FVector2D(1280.0, 720.0));
	PopupWidget->SetTwoSided(true);
	PopupWidget->SetCastShadow(false);
	PopupWidget->SetVisibility(false);
}

void AVornicVRPopupGUIActor::ShowPopup(UUserWidget* Widget, bool bInBlackout)
{
	if (!IsValid(Widget) || Widget->IsBeingDestroyed())
	{
		return;
	}
	if (PopupWidget->GetWidget() != Widget)
	{
		Widget->RemoveFromParent();
		PopupWidget->SetWidget(Widget);
	}
	PopupWidget->SetVisibility(true);
	bShown = true;
	bBlackout = bInBlackout;
	ScrimOpacity = bInBlackout ? 1.0f : 0.6f;
}

void AVornicVRPopupGUIActor::HidePopup()
{
	bShown = false;
	bBlackout = false;
	ScrimOpacity = 0.f;
	PopupWidget->SetWidget(nullptr);
	PopupWidget->SetVisibility(false);
}

UUserWidget* AVornicVRPopupGUIActor::GetShownWidget() const
{
	return bShown && PopupWidget ? PopupWidget->GetWidget() : nullptr;
}
