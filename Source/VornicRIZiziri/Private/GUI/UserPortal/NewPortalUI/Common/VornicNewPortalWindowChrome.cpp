#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"

#include "Components/Border.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "InputCoreTypes.h"
#include "Widgets/SWindow.h"

bool FVornicNewPortalWindowChrome::IsMaximized()
{
	if (!GEngine || !GEngine->GameViewport)
	{
		return false;
	}
	const TSharedPtr<SWindow> Window = GEngine->GameViewport->GetWindow();
	return Window.IsValid() && Window->IsWindowMaximized();
}

UVornicNewPortalWindowChromeBar::UVornicNewPortalWindowChromeBar()
{
	SetVisibility(ESlateVisibility::Visible);
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	// A press never starts a drag while the system's title bar moves the window.
	return Super::NativeOnMouseButtonDown(InGeometry, InMouseEvent);
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (bDragging && InMouseEvent.GetEffectingButton() == EKeys::LeftMouseButton)
	{
		EndDrag();
		return FReply::Handled().ReleaseMouseCapture();
	}
	return Super::NativeOnMouseButtonUp(InGeometry, InMouseEvent);
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	if (!bDragging)
	{
		return Super::NativeOnMouseMove(InGeometry, InMouseEvent);
	}
	const TSharedPtr<SWindow> Window = GEngine && GEngine->GameViewport ? GEngine->GameViewport->GetWindow() : nullptr;
	if (!Window.IsValid())
	{
		EndDrag();
		return FReply::Handled().ReleaseMouseCapture();
	}
	// Moving the window itself is the operating system's on this platform.
	return FReply::Handled();
}

FReply UVornicNewPortalWindowChromeBar::NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	return Super::NativeOnMouseButtonDoubleClick(InGeometry, InMouseEvent);
}

void UVornicNewPortalWindowChromeBar::EndDrag()
{
	bDragging = false;
	DragOffset = FVector2D::ZeroVector;
}

void UVornicNewPortalWindowDragStrip::BuildLayout()
{
	if (UBorder* Strip = NewWidget<UBorder>())
	{
		Strip->SetBrush(FVornicNewPortalStyle::Empty());
		Strip->SetPadding(FMargin(0.f));
		WidgetTree->RootWidget = Strip;
	}
}

void UVornicNewPortalWindowControls::BuildLayout()
{
	SetVisibility(ESlateVisibility::Collapsed);
}

void UVornicNewPortalWindowControls::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	RefreshMaximizeIcon(false);
}

void UVornicNewPortalWindowControls::RefreshMaximizeIcon(bool bForce)
{
	if (!MaximizeButton)
	{
		return;
	}
	const bool bMaximized = FVornicNewPortalWindowChrome::IsMaximized();
	if (!bForce && bMaximized == bLastMaximized)
	{
		return;
	}
	bLastMaximized = bMaximized;
	if (bMaximized)
	{
		MaximizeButton->Configure(TEXT("copy"), EVornicNewPortalIconButtonVariant::Ghost, 34.f, 13.f, VornicNewPortalLoc(TEXT("Restore"), TEXT("Restore")));
	}
	else
	{
		MaximizeButton->Configure(TEXT("square"), EVornicNewPortalIconButtonVariant::Ghost, 34.f, 13.f, VornicNewPortalLoc(TEXT("Maximize"), TEXT("Maximize")));
	}
}
