// UWebBrowser: the widget object of a web page. Its Slate widget (SWebBrowser) makes the page when
// it is built; before that, and where there is no browser, loads and scripts do nothing.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "WebBrowser.generated.h"

class SWebBrowser;

// What RebuildWidget hands to the Slate widget.
struct FWebBrowserWidgetOptions
{
	FString InitialURL;
	TOptional<FString> Contents;
	bool bSupportsTransparency = false;
	bool bInterceptLoadRequests = false;
	float DeviceScale = 1.f;
};

UCLASS()
class WEBBROWSER_API UWebBrowser : public UWidget
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintCallable)
	void LoadURL(FString NewURL);
	UFUNCTION(BlueprintCallable)
	void LoadString(FString Contents, FString DummyURL);
	UFUNCTION(BlueprintCallable)
	void ExecuteJavascript(const FString& ScriptText);
	void Reload();
	FText GetTitleText() const;
	FString GetUrl() const;
	// The Slate widget when it is built (and null before).
	TSharedPtr<SWebBrowser> GetWebBrowserWidget() const { return WebBrowserWidget; }

	void ReleaseSlateResources(bool bReleaseChildren) override;

	// The address loaded first.
	UPROPERTY(EditAnywhere)
	FString InitialURL = TEXT("about:blank");
	UPROPERTY(EditAnywhere)
	bool bSupportsTransparency = false;

	TMulticastDelegate<void(const FText&)> OnUrlChanged;
	TMulticastDelegate<void()> OnLoadCompletedEvent;
	TMulticastDelegate<void()> OnLoadErrorEvent;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	// The Slate widget's arguments; subclasses add their own switches.
	virtual void FillWidgetArguments(FWebBrowserWidgetOptions& Options) const;
	virtual void HandleLoadCompleted();
	virtual void HandleLoadError();

	TSharedPtr<SWebBrowser> WebBrowserWidget;
};
