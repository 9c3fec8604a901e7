// The bridge between an in-world web page and the scene: the page's scripts ask it to play a
// sequence, apply a variant or set a scene variable. On the authority the requests run at once;
// a client's requests reach the server's bridge through the player's global relay.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "VornicWebPageBridgeComponent.generated.h"

class AVornicAnimationSequence;
class AVornicSceneState;
class UVornicPackage;

class UVornicWebPageBridgeComponent;

// Where a panel page has controls: the page's size and the rectangles of its controls, as the
// page's hit-map report gives them ("W,H;l,t,r,b,l,t,r,b,...").
struct VORNICRIZIZIRI_API FVornicPageHitMap
{
	FVector2D PageSize = FVector2D::ZeroVector;
	TArray<FBox2D> Controls;

	// False (and the map left as it was) for a report that does not parse.
	static bool Parse(const FString& Report, FVornicPageHitMap& Out);
	// Whether a point of the panel (0..1 across and down) lies on a control.
	bool IsOnControl(const FVector2D& Uv) const;
};

// A video the page handed over to the viewer's player: its source and flags ("open"), the page's
// area of it ("area") and the last play and mute commands.
struct FVornicPageVideo
{
	FString Source;
	TArray<FString> Flags;
	FString Area;
	bool bPlaying = false;
	bool bMuted = false;
};

// The page object every panel page reaches as window.ue.vornicpage.
UCLASS()
class VORNICRIZIZIRI_API UVornicWebPageJSBridge : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void hitmap(const FString& Report);
	UFUNCTION()
	void video(const FString& Id, const FString& Command, const FString& Argument);
	// A scripted press's answer: the press's ticket and "1" when the page found the button.
	UFUNCTION()
	void testpressed(const FString& Ticket, const FString& Found);

	TWeakObjectPtr<UVornicWebPageBridgeComponent> Bridge;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicWebPageBridgeComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicWebPageBridgeComponent();

	// Sets the scene variable named by its GUID in the main package (or, failing that, by its name,
	// ignoring case) from the text.
	virtual void DoSetVariable(const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value);
	// Applies the main package's scene state that the id names, then the node visibilities that the
	// JSON array holds (objects with "nodeIndex" and "visible", true when absent).
	virtual void DoSetVariant(const FString& RawStateId, const FString& VisibilitiesJson);
	// Plays the main package's sequence named by the id (its GUID, else its name) over its full range
	// from the start.
	virtual void DoPlaySequence(const FString& RawId);

	// Runs a script in the page (bound by the node that shows the page).
	TDelegate<void(const FString&)> ScriptRunner;
	void RunPageScript(const FString& Script) { ScriptRunner.ExecuteIfBound(Script); }
	// The bridge of an actor, or null.
	static UVornicWebPageBridgeComponent* FindOn(const AActor* Actor);
	// Told when the page answers a scripted press (ticket, whether the button was found).
	TDelegate<void(const FString&, bool)> OnTestPressed;
	// The bridge script in a script element, for the page's head.
	static FString ShimHtml();
	// Puts the snippet right after the page's head tag, or at the start when there is none.
	static void InjectIntoHead(FString& Html, const FString& Snippet);
	// The page finished loading: on success the bridge script runs in it and the scene variables
	// are pushed.
	void PageLoaded(bool bSuccess);
	bool HasLoadedPage() const { return bPageLoaded; }
	// The page object bound into the page (made on first use).
	UVornicWebPageJSBridge* GetPageObject();

	// The page's calls through its page object.
	void HandleHitMap(const FString& Report);
	void HandleVideo(const FString& Id, const FString& Command, const FString& Argument);
	const FVornicPageHitMap& GetHitMap() const { return HitMap; }
	const TMap<FString, FVornicPageVideo>& GetPageVideos() const { return PageVideos; }
	const FString& GetPageId() const { return PageId; }
	// After loading: takes a snapshot of the scene variables and hands them all to the page.
	void FinalizeLoad();
	// The variables by name as the last snapshot had them.
	const TMap<FString, FString>& GetVariableSnapshot() const { return VariableSnapshot; }

private:
	UVornicPackage* GetMainPackage() const;
	// Takes the snapshot of the scene variables and hands them all to the page.
	void PushVariables();
	TMap<FString, FString> VariableSnapshot;
	UPROPERTY()
	UVornicWebPageJSBridge* PageObject = nullptr;
	FVornicPageHitMap HitMap;
	TMap<FString, FVornicPageVideo> PageVideos;
	FString PageId;
	bool bPageLoaded = false;
};
