// The replicated in-world web panel of a scene node: its address or HTML text, the address bar, the
// widget components it shows the page in (in-world, or on screen for touch devices) and the size the
// page is laid out and rastered at.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWebBrowserGUIActor.generated.h"

class AVornicTransformNode;
class UWidgetComponent;

// The raster scale of a web panel: the page is drawn sharper the larger it appears on screen.
struct VORNICRIZIZIRI_API FVornicPageRaster
{
	// The page's layout size at scale 1 (set by the node).
	FVector2D BaseSize = FVector2D(1000.0, 1000.0);
	// The scale last applied (0: none yet) and when.
	float LastScale = 0.f;
	double LastTime = -1.0;
	// The draw size the widget last had.
	FVector2D RecordedDrawSize = FVector2D::ZeroVector;

	// The scale for the panel's projected size on screen, 1 to 4; the last value within 0.3 s of
	// the last application, 1 after 5 s unseen.
	float Next(const UWidgetComponent& Widget, const FTransform& PanelWorld, FVector2D Size);
	// The scale at which the page's base width fills Width pixels, 1 to 4.
	float Fitted(double Width) const;
	// The base size times the scale, each side rounded up.
	FVector2D DrawSize(float Scale) const;
	void Applied(float Scale, double Time);
	// Records and returns the widget's current draw size when known, else the requested size.
	FVector2D ScaleFor(const UWidgetComponent& Widget, FVector2D Size);
	// A new draw size arrived at the widget: positive and away from the recorded one.
	bool DrawSizeArrived(const UWidgetComponent& Widget) const;
	// The time the panel was last seen on screen.
	double LastSeenTime = -1.0;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicWebBrowserGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicWebBrowserGUIActor();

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
