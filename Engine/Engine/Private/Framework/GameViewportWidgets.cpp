// The game viewport's widgets: an overlay filling a window of the viewport's size.
#include "Engine/GameViewportClient.h"

#include "Framework/Application/SlateApplication.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"

void UGameViewportClient::AddViewportWidgetContent(TSharedRef<SWidget> ViewportContent, const int32 ZOrder)
{
	if (!ViewportWindow)
	{
		ViewportWindow = SNew(SWindow).ClientSize(ViewportSize).Title(FText::FromString(TEXT("Game")))[SAssignNew(ViewportOverlay, SOverlay)];
		if (FSlateApplication::IsInitialized())
		{
			FSlateApplication::Get().AddWindow(ViewportWindow.ToSharedRef());
		}
	}
	// A widget is shown once: adding it again moves it to the new z-order.
	ViewportOverlay->RemoveSlot(ViewportContent);
	ViewportOverlay->AddSlot(ZOrder)[ViewportContent];
}

void UGameViewportClient::RemoveViewportWidgetContent(TSharedRef<SWidget> ViewportContent)
{
	if (ViewportOverlay)
	{
		ViewportOverlay->RemoveSlot(ViewportContent);
	}
}

void UGameViewportClient::RemoveAllViewportWidgets()
{
	if (ViewportOverlay)
	{
		ViewportOverlay->ClearChildren();
	}
}

void UGameViewportClient::ResizeViewportWindow()
{
	if (ViewportWindow)
	{
		ViewportWindow->Resize(ViewportSize);
	}
}

void UGameViewportClient::BeginDestroy()
{
	if (ViewportWindow && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().RequestDestroyWindow(ViewportWindow.ToSharedRef());
	}
	ViewportOverlay.Reset();
	ViewportWindow.Reset();
	Super::BeginDestroy();
}
