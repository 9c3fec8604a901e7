// The web browser widget of in-world panels, over the engine's web pages: it loads addresses and
// HTML text under a base address, runs scripts, binds an object into every page as
// window.ue.<name>, reads the page's alpha and follows the panel's raster scale with the page's
// device scale. The page runs once the widget is first drawn; until then, and where no browser runs
// (no chromium), the widget keeps what it was handed: a page given as text counts as loaded at
// once, scripts are kept, not run, and the last page is the one the browser loads first.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "WebBrowser.h"
#include "VornicWebBrowser.generated.h"

struct FWebBrowserResource;

// A binding request: the name below window.ue, the object (held weakly), whether it stays for
// every later page, and the origins (scheme://host[:port]) whose documents see it (all when empty).
struct WBBindUObjectParams
{
	FString Name;
	TWeakObjectPtr<UObject> Object;
	bool bIsPermanent = true;
	TArray<FString> AllowedOrigins;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnShowKeyboard, FString, FieldText);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnCloseKeyboard);

UCLASS()
class VORNICRIZIZIRI_API UVornicWebBrowser : public UWebBrowser
{
	GENERATED_BODY()

public:
	// The viewer's own pages live under this plain-HTTP loopback root; requests under it are
	// answered from the package, never by a local server.
	static FString LocalBaseUrl() { return TEXT("http://127.0.0.1/"); }
	static FString LocalBaseOrigin() { return TEXT("http://127.0.0.1"); }

	void LoadURL(FString Url);
	// Shows the page text under the base address; the page-loaded event follows (true).
	void LoadString(const FString& Contents, const FString& BaseUrl);
	void ExecuteJavascript(const FString& Script);
	void ReloadWebBrowser();
	// The page text the browser starts with (under the base address) when nothing was loaded before
	// it is made; no load is counted or raised for it until the page itself loads.
	void SetInitialContents(const FString& Contents);
	const FString& GetInitialContents() const { return InitialContents; }
	// Types the characters into the page; control characters press their keys (backspace, tab,
	// enter, delete).
	void HandleModifierCharacter(const FString& Chars);
	// Makes the object reachable from the page as window.ue.<name> (lower case), for documents of
	// the given origins only when any are given.
	void BindUObject(const FString& Name, UObject* Object, const TArray<FString>& AllowedOrigins = TArray<FString>());
	// Keeps one binding (replacing an earlier one) in every page from now on.
	void BindUObjectOnLoad(TSharedPtr<WBBindUObjectParams> Params);
	UObject* GetBoundObject(const FString& Name) const;
	void SetRasterScale(float Scale);
	float GetRasterScale() const { return RasterScale; }

	// The page's opacity (0 to 255) at a point of the widget (0..1 across and down); unset when the
	// browser has no painted pixels there.
	TOptional<uint8> GetAlphaAt(const FVector2D& Uv) const;
	// A browser runs behind the widget.
	bool HasNativeView() const;

	const FString& GetLoadedHtml() const { return LoadedHtml; }
	const FString& GetLoadedUrl() const { return LoadedUrl; }
	int32 GetNumLoads() const { return NumLoads; }
	const TArray<FString>& GetExecutedScripts() const { return ExecutedScripts; }

	// Requests for the page's base answer from here (only with bInterceptLoadRequests).
	UPROPERTY(EditAnywhere)
	bool bInterceptLoadRequests = false;

	// Raised when a page finished loading, with whether it loaded.
	TMulticastDelegate<void(bool)> OnPageLoaded;
	// Executed after every completed page load (after the bindings are in the page).
	FSimpleDelegate OnLoadCompleted;
	// Answers a request under the page's base address.
	TDelegate<bool(const FString& /* Url */, FWebBrowserResource& /* Out */)> OnLoadResource;
	// A text field of the page took the focus (VR only: the field keyboard is wanted), or lost it.
	UPROPERTY(BlueprintAssignable)
	FOnShowKeyboard OnShowKeyboard;
	UPROPERTY(BlueprintAssignable)
	FOnCloseKeyboard OnCloseKeyboard;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void FillWidgetArguments(FWebBrowserWidgetOptions& Options) const override;
	void HandleLoadCompleted() override;
	void HandleLoadError() override;

private:
	void FinishLoad(bool bLoaded);
	bool IsInVRMode() const;

	FString LoadedHtml;
	FString LoadedBaseUrl;
	FString LoadedUrl;
	FString InitialContents;
	int32 NumLoads = 0;
	TArray<FString> ExecutedScripts;
	struct FBoundObject
	{
		TWeakObjectPtr<UObject> Object;
		TArray<FString> AllowedOrigins;
	};
	TMap<FString, FBoundObject> BoundObjects;
	TSharedPtr<WBBindUObjectParams> LoadBinding;
	float RasterScale = 1.f;
};
