// The panel actor of an interactive panel node: its widget component shows the panel widget, whose
// browser holds the node's page. The node spawns it on its own machine (never on a dedicated server),
// attaches it to itself and keeps its transform and pixel size in step.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Engine/TimerHandle.h"
#include "GUI/VornicGUIActor.h"
#include "Math/Box2D.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicInteractivePanelGUIActor.generated.h"

class AVornicController;
class AVornicInteractivePanelNode;
class UCanvasPanel;
class UImage;
class UVornicPanelVideo;
class UVornicWebBrowser;
class UWidgetComponent;
class UWidgetInteractionComponent;

// Where a panel page has something to press: the page's viewport size and the rectangles of its
// pressable elements, in page pixels, as the page reports them ("W,H;l,t,r,b,l,t,r,b,...").
struct VORNICRIZIZIRI_API FVornicPanelHitMap
{
	FVector2D PageSize = FVector2D::ZeroVector;
	TArray<FBox2D> Rects;

	// A page reports a bounded number of rectangles (by default; Engine.ini [WebBrowser] MaxHitMapRects).
	static constexpr int32 MaxRects = 4096;

	// False (and Out left as it was) for a report that does not parse, holds a number that is not
	// finite, a negative page size or more than MaxRects rectangles. Text that is no number reads 0.
	static bool Parse(const FString& Text, FVornicPanelHitMap& Out);
	// Whether a point of the panel (0..1 across and down) lies strictly inside a rectangle; never
	// for a page without a size.
	bool IsOnRect(const FVector2D& Uv) const;
};

DECLARE_MULTICAST_DELEGATE(FVornicPanelPageLoaded);

// The panel's widget: a canvas whose browser fills it; in-page videos are drawn over the browser.
UCLASS()
class VORNICRIZIZIRI_API UVornicInteractivePanelWidget : public UUserWidget
{
	GENERATED_BODY()

public:
	bool Initialize() override;

	// Raised when the browser finished loading a page that was not a pending-HTML flush.
	FVornicPanelPageLoaded OnPageLoaded;

	UPROPERTY()
	UCanvasPanel* Canvas = nullptr;
	UPROPERTY()
	UVornicWebBrowser* Browser = nullptr;
	FString PendingHTML;
	bool bHasPendingHTML = false;
	bool bInitialHTMLGiven = false;
	bool bInitialLoadConsumed = false;

	// A page text field wants the field keyboard (headset only): its typed characters go to the page.
	UFUNCTION()
	void OpenKeyboard(FString FieldText);
	void OnModifierCharInput(const FString& Chars);
	// A collapsed image above the browser (null without tree or canvas), for in-page videos.
	UImage* AddOverlayImage();
	// The browser's load completion: loads what is pending, else tells the owner of the page load.
	void HandleBrowserLoaded();
	// Loads the pending HTML under the loopback base once the browser's page exists.
	void FlushPending();
};

// The page of the panel is redrawn in true colour; it claims a pointer only where the page has
// something to press (its hit map) or an opaque pixel, so clicks on see-through parts reach the
// scene behind it. Videos the page cannot play are handed over and played by the engine's player.
UCLASS()
class VORNICRIZIZIRI_API AVornicInteractivePanelGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicInteractivePanelGUIActor();
	~AVornicInteractivePanelGUIActor() override;

	// Registers and, off a dedicated server, counts as active from the start.
	void BeginPlay() override;
	// Closes the page's videos, then deactivates and unregisters.
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// First call: makes the panel widget, binds the node's page bridge to its browser (hit map and
	// videos included), gives the browser the HTML as its first page (when not empty), forwards page
	// loads to the node and configures the widget component in true colour. Every call with bInMask
	// applies the head-up settings (the page is hit on the GUI channel, through scene geometry).
	// Nothing on a dedicated server.
	void Init(AVornicInteractivePanelNode* Node, bool bInMask, const FString& InitialHTML);

	// A press in progress keeps every hit on the page; otherwise a point inside one of the hit map's
	// rectangles (strictly), or a page pixel at least as opaque as the material's clip value.
	bool ClaimsHit(const FHitResult& Hit) const override;
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void OnMouseWheel(float Amount, int32 InteractionID) override;
	bool IsPressed() const { return PressedPointers.Num() > 0; }
	// Queues the HTML and loads it once the browser's page exists; the first call after Init gave
	// the page is ignored when it repeats that page.
	void LoadHTML(const FString& HTML);
	void ShowPanel(bool bShow);
	void ExecuteJavascript(const FString& Script);
	// The browser's raster scale, the widget's draw size and its collision.
	void SetWidgetComponentsSize(FVector2D DrawSize, float RasterScale);
	// The page's hit map report; a report that does not parse keeps the last map.
	void SetHitMap(const FString& Text);
	// The page's in-page video requests (id "key:number", operation, argument). Ids of another
	// shape are ignored, and at most MaxVideos videos play at once (the first refusal is logged;
	// Engine.ini [WebBrowser] MaxPanelVideos).
	void HandlePageVideo(const FString& Id, const FString& Op, const FString& Arg);
	static constexpr int32 MaxVideos = 16;
	// A page key (1 to 32 letters and digits), or with bNumbered a key, ":" and a number from 1.
	static bool IsVideoId(const FString& Id, bool bNumbered);
	// Writes every video's state into the page (the 0.25 s timer); stops the timer without videos.
	void PushVideoState();
	void CloseVideos();
	// The script PushVideoState runs in the page for these videos.
	static FString BuildVideoStateScript(const TMap<FString, UVornicPanelVideo*>& InVideos);

	// The controller whose character's pointers drive the page: the one found before while it
	// lives, else the panel's owner, else this machine's viewer controller (a panel spawned before
	// the local player's controller existed finds it later); kept once found.
	AVornicController* ResolveController() const;

	UWidgetComponent* GetWidgetComponent() const { return PanelWidgetComponent; }
	UVornicWebBrowser* GetBrowser() const;
	bool IsHeadUp() const { return bHeadUp; }
	const FVornicPanelHitMap& GetHitMap() const { return HitMap; }
	bool IsVideoTimerActive() const;

	UPROPERTY()
	UWidgetComponent* PanelWidgetComponent = nullptr;
	UPROPERTY()
	UVornicInteractivePanelWidget* PanelWidget = nullptr;
	// In-page videos by id (ids compared without regard to case: stored in lower case).
	UPROPERTY()
	TMap<FString, UVornicPanelVideo*> Videos;
	// The page key of the document that owns Videos.
	FString CurrentPageKey;

protected:
	UWidgetInteractionComponent* GetPointerInteraction(int32 InteractionID) const override;

private:
	void ApplyHeadUpSettings();

	mutable TWeakObjectPtr<AVornicController> CachedController;

	TWeakObjectPtr<AVornicInteractivePanelNode> OwnerNode;
	// Interaction ids whose press began on the page and is not released yet.
	TSet<int32> PressedPointers;
	FVornicPanelHitMap HitMap;
	FTimerHandle VideoStateTimer;
	bool bHeadUp = false;
	bool bActivatedOnce = false;
	bool bLoggedVideoCap = false;
};
