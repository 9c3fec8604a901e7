// The bridge between an in-world web page and the scene: the page's scripts ask it to raise an
// event, play a sequence, apply a variant or set a scene variable, and read the scene's variables
// from a replicated snapshot written into the page. In a relay room the action goes to the room;
// on the authority it runs at once, and a client's requests reach the server's bridge through the
// player's global relay.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Misc/SaidOnce.h"
#include "VornicWebPageBridgeComponent.generated.h"

class AVornicAnimationSequence;
class AVornicEventManager;
class AVornicSceneState;
class UEventsVariable;
class UVornicPackage;
class UVornicWebBrowser;

class UVornicWebPageBridgeComponent;

// One scene variable as the page sees it: GUID (hyphenated, lower case), name, value as text and
// type code (2 integer, 3 number, 4 time, anything else text).
USTRUCT()
struct VORNICRIZIZIRI_API FVornicPageVariableEntry
{
	GENERATED_BODY()

	UPROPERTY()
	FString Guid;
	UPROPERTY()
	FString Name;
	UPROPERTY()
	FString Value;
	UPROPERTY()
	uint8 Type = 0;
};

// The page object every panel page reaches as window.ue.vornicpage; page script calls these
// methods by their names. User is whether the page action was caused by the user.
UCLASS()
class VORNICRIZIZIRI_API UVornicWebPageJSBridge : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void triggerevent(const FString& Id, const FString& Value, bool User);
	UFUNCTION()
	void playanimation(const FString& Id, bool User);
	UFUNCTION()
	void setvariant(const FString& Id, const FString& VisibilitiesJson, bool User);
	UFUNCTION()
	void setvariablebyguid(const FString& Guid, const FString& Value, bool User);
	UFUNCTION()
	void setvariablebyname(const FString& Name, const FString& Value, bool User);
	UFUNCTION()
	void openurl(const FString& Url);
	UFUNCTION()
	void fieldfocus(const FString& State);
	UFUNCTION()
	void log(const FString& Message);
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

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void TickComponent(float DeltaTime, enum ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	// Broadcasts the event manager's custom event of that name (made when missing) with the value.
	virtual void DoTriggerEvent(const FString& Id, const FString& Value);
	// Sets the scene variable named by its GUID in the main package (or, failing that, by its name,
	// ignoring case) from the text; the variable written, or null.
	virtual UEventsVariable* DoSetVariable(const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value);
	// Applies the main package's scene state that the id names, then the node visibilities that the
	// JSON array holds (objects with "nodeIndex" and "visible", true when absent).
	virtual void DoSetVariant(const FString& RawStateId, const FString& VisibilitiesJson);
	// Plays the main package's sequence named by the id (its GUID, else its name) over its full range
	// from the start.
	virtual void DoPlaySequence(const FString& RawId);

	// Runs a script in the page (bound by the node that shows the page).
	TDelegate<void(const FString&)> RunScript;
	void RunPageScript(const FString& Script) { RunScript.ExecuteIfBound(Script); }
	// The bridge of an actor, or null.
	static UVornicWebPageBridgeComponent* FindOn(const AActor* Actor);
	// Told when the page answers a scripted press (ticket, whether the button was found).
	TDelegate<void(const FString&, bool)> OnTestPressed;
	// The page shim in a script element, for the page's head.
	static FString ShimHtml();
	// The page shim itself: the page functions (triggerEvent, setVariableValueByGuid, ...), whether
	// an action was caused by the user, field focus and page-drawn drop-down lists.
	static const TCHAR* ShimScript();
	// A text as the inside of a single-quoted script string.
	static FString EscapeForJs(const FString& Text);
	// A GUID text without braces or surrounding blanks, in lower case.
	static FString NormalisePageGuid(const FString& Text);
	// The assignment script of window.__vornicVars for these entries.
	static FString BuildVariablesScript(const TArray<FVornicPageVariableEntry>& Entries);
	// Puts the snippet right after the page's head tag, or at the start when there is none.
	static void InjectIntoHead(FString& Html, const FString& Snippet);
	// Binds the page object into every page of the browser as window.ue.vornicpage.
	void BindTo(UVornicWebBrowser* Browser);
	// A page finished loading: the shim runs in it unless the page was built with it, then the
	// variable snapshot is written into it.
	void PageLoaded(bool bShimInjected);
	bool HasLoadedPage() const { return bPageLoaded; }
	// The page object bound into the page.
	UVornicWebPageJSBridge* GetPageObject();

	// Page requests (through the page object).
	void JS_TriggerEvent(const FString& Id, const FString& Value, bool bUser);
	void JS_PlayAnimation(const FString& Id, bool bUser);
	void JS_SetVariant(const FString& Id, const FString& VisibilitiesJson, bool bUser);
	void JS_SetVariable(const FString& Guid, const FString& Name, const FString& Value, bool bUser);
	// Opens an http(s) address outside the viewer, for trusted pages only, at most
	// MaxOutsideOpensPerMinute addresses in any minute for the whole process (Engine.ini
	// [WebBrowser] MaxOutsideOpensPerMinute). Each opening is logged; of the refusals only the first
	// of each kind (one line per kind and bridge).
	void JS_OpenUrl(const FString& Url);
	static constexpr int32 MaxOutsideOpensPerMinute = 5;
	static int32 GetMaxOutsideOpensPerMinute();
	void JS_FieldFocus(bool bFocused);
	void JS_Log(const FString& Message);
	// The origin (scheme://host[:port]) of the node's own address: its pages see the bridge besides
	// the viewer's base address. Set before BindTo.
	FString TrustedOrigin;

	// The page's hit map ("W,H;l,t,r,b,...") and its in-page video requests (id, operation,
	// argument), for the panel that shows the page.
	TDelegate<void(const FString&)> OnHitMap;
	TDelegate<void(const FString&, const FString&, const FString&)> OnVideo;
	// The scene finished loading: the authority builds the snapshot, a client writes its copy.
	void FinalizeLoad();
	// The event manager re-primed its variable watchers.
	void RefreshVariables();
	UFUNCTION()
	void OnRep_Variables();
	// Listens to every scene variable, then takes the snapshot.
	void BuildVariableSnapshot();
	// Takes the snapshot of the scene variables and writes it into the page.
	void RefreshVariableSnapshot();
	void PushVariablesToPage();

	UPROPERTY(ReplicatedUsing = OnRep_Variables)
	TArray<FVornicPageVariableEntry> RepVariables;
	UPROPERTY()
	UVornicWebPageJSBridge* JSBridge = nullptr;
	TWeakObjectPtr<UVornicWebBrowser> BoundBrowser;
	bool bVariablesDirty = false;
	int32 ListenedVariableCount = -1;

private:
	UVornicPackage* GetMainPackage() const;
	AVornicEventManager* GetEventManager() const;
	bool OwnerHasAuthority() const;
	// The room and authority rule shared by the page actions; false when the action is dropped.
	bool RouteToRoom(bool bUser, const FString& Action, const FString& Id, const TSharedPtr<class FJsonValue>& Payload);
	void MarkVariablesDirty() { bVariablesDirty = true; }
	bool bPageLoaded = false;
	// The change listeners this page has on the scene's variables: taken off before they are set
	// again, so that a variable count that keeps changing does not stack them up.
	TArray<TPair<TWeakObjectPtr<UEventsVariable>, FDelegateHandle>> VariableListeners;
	// The kinds of refused opening requests already logged (each once).
	FSaidOnce LoggedRefusals{8};
};
