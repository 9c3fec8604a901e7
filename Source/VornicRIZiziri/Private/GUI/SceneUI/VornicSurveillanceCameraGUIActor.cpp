/*
 * Puts a camera picture on a widget surface in the world and links it to a scene node. The actor's
 * constructor creates the surface with its page class, and the widget keeps the texture in
 * DrawingBrush and copies it to the image named "Picture".
 */
#include "GUI/SceneUI/VornicSurveillanceCameraGUIActor.h"

#include "Components/Image.h"
#include "Components/WidgetComponent.h"
#include "Engine/Texture.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/UObjectGlobals.h"
#include "VornicNodePanelSurface.h"

namespace VornicSurveillanceCameraGUIActorLocal
{
	const TCHAR* const CameraClassPath = TEXT("/Game/VornicGUI/VornicSurveillanceCameraUI.VornicSurveillanceCameraUI_C");
}

void UVornicSurveillanceCameraWidget::SetImageResource(UTexture* Texture)
{
	// The texture is stored even when the page has no "Picture" image, so GetImageResource still
	// returns what was set last.
	DrawingBrush.SetResourceObject(Texture);
	if (UImage* Picture = Cast<UImage>(GetWidgetFromName(TEXT("Picture"))))
	{
		Picture->SetBrush(DrawingBrush);
	}
}

UTexture* UVornicSurveillanceCameraWidget::GetImageResource() const
{
	// Gives null when the brush holds nothing or a resource that is not a texture.
	return Cast<UTexture>(DrawingBrush.GetResourceObject());
}

AVornicSurveillanceCameraGUIActor::AVornicSurveillanceCameraGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = false;
	// Static, so all actors of this class share one slot for the page class instead of each having
	// its own.
	static UClass* CameraClass = nullptr;
	SurveillanceCameraWidgetComponent = VornicNodePanelSurface::MakeRootSurface(*this, TEXT("SurveillanceCameraWidget"),
		VornicNodePanelSurface::FindPageClass(CameraClass, VornicSurveillanceCameraGUIActorLocal::CameraClassPath, UVornicSurveillanceCameraWidget::StaticClass()));
}

UVornicSurveillanceCameraWidget* AVornicSurveillanceCameraGUIActor::GetSurveillanceCameraWidget() const
{
	// An assigned widget wins; otherwise the component's current one is used, which is null as
	// long as the component has not created it.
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
		// Page and component are switched together, since a visible page on a hidden component
		// would still not be seen. The wish is kept in bShown even if neither exists yet.
		Widget->SetVisibility(bShow ? ESlateVisibility::Visible : ESlateVisibility::Hidden);
	}
	if (SurveillanceCameraWidgetComponent)
	{
		SurveillanceCameraWidgetComponent->SetVisibility(bShow);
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
