// The replicated in-world web panel of a scene node: its address or HTML text, the address bar, the
// widget components it shows the page in (in-world, or on screen for touch devices) and the size the
// page is laid out and rastered at.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/Web/VornicPageRaster.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWebBrowserGUIActor.generated.h"

class AVornicTransformNode;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicWebBrowserGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicWebBrowserGUIActor();

	// Registers, counts as active and sets the page up in true colour (off a dedicated server).
	void BeginPlay() override;
	// Pointers on the page: hover, press and release go to the pointer's widget interaction.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override { return TakeWidgetHit(Hit, WorldWidgetComponent, InteractionID); }
	void EndGUIHit(int32 InteractionID) override { EndRecordedPointer(InteractionID); }
	void OnPress(int32 InteractionID) override { PressRecordedPointer(InteractionID, true, WorldWidgetComponent); }
	void OnRelease(int32 InteractionID) override { PressRecordedPointer(InteractionID, false, WorldWidgetComponent); }

	// Destroys the panel on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_Destroy();

	// Binds the panel to its node: it follows it unless it is placed freely.
	void SetWebBrowserOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetWebBrowserOwner() const;
	// Loads the HTML text when there is one, else the address; the page bridge is bound.
	void LoadContent();
	void ShowURL(bool bShow) { bShowAddressBar = bShow; }
	bool IsURLShown() const { return bShowAddressBar; }
	// Hands a script to the page.
	void ExecuteJavascript(const FString& Script) { ExecutedScripts.Add(Script); }
	// The component the page is shown in for this device.
	UWidgetComponent* GetShownWidgetComponent() const;
	// Sets the page's draw size and its raster scale.
	void SetWidgetComponentsSize(FVector2D DrawSize, float Scale);

	// The address the panel loads when it is shown.
	FString PanelURL;
	FString PanelHTML;
	// Placed in front of the viewer instead of following a node.
	bool bFreePlacement = true;
	// What the page holds now: the loaded address or HTML, and the scripts it was handed.
	FString LoadedURL;
	FString LoadedHTML;
	int32 NumLoads = 0;
	TArray<FString> ExecutedScripts;
	float RasterScale = 1.f;

	UPROPERTY()
	UWidgetComponent* WorldWidgetComponent = nullptr;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShowAddressBar = false;
};
