// SWebBrowser: a Slate widget that shows one web page (its own browser window) filling its
// geometry, passes mouse and key events to it and keeps the page's pixel size equal to the
// widget's painted size. The page is made when the widget is first painted (or asked for): until
// then loads set the first page, bindings wait and scripts are dropped. Without a browser it
// draws nothing.
#pragma once

#include "CoreMinimal.h"
#include "IWebBrowserSingleton.h"
#include "UObject/WeakObjectPtr.h"
#include "Styling/SlateBrush.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

class IWebBrowserWindow;
class UTexture;

class WEBBROWSER_API SWebBrowser : public SLeafWidget
{
public:
	DECLARE_DELEGATE(FOnLoadCompleted);
	DECLARE_DELEGATE(FOnLoadError);
	DECLARE_DELEGATE_OneParam(FOnUrlChanged, const FText&);

	SLATE_BEGIN_ARGS(SWebBrowser)
		: _InitialURL(TEXT("about:blank"))
		, _SupportsTransparency(false)
		, _InterceptLoadRequests(false)
		, _ViewportSize(FVector2D(1024.0, 768.0))
		, _DeviceScale(1.f)
	{
	}
		SLATE_ARGUMENT(FString, InitialURL)
		SLATE_ARGUMENT(TOptional<FString>, ContentsToLoad)
		SLATE_ARGUMENT(bool, SupportsTransparency)
		SLATE_ARGUMENT(bool, InterceptLoadRequests)
		// The desired size, and the page's pixel size until the widget is painted.
		SLATE_ARGUMENT(FVector2D, ViewportSize)
		SLATE_ARGUMENT(float, DeviceScale)
		SLATE_EVENT(FOnLoadCompleted, OnLoadCompleted)
		SLATE_EVENT(FOnLoadError, OnLoadError)
		SLATE_EVENT(FOnUrlChanged, OnUrlChanged)
	SLATE_END_ARGS()

	SWebBrowser();
	~SWebBrowser() override;
	void Construct(const FArguments& InArgs);

	// The page, or null before it is made or when there is no browser here.
	TSharedPtr<IWebBrowserWindow> GetBrowserWindow() const { return BrowserWindow; }
	bool HasBrowserWindow() const { return BrowserWindow.IsValid(); }
	// Makes the page now (once); false when there is no browser here.
	bool EnsureBrowserWindow();
	// Raised once the page is made.
	TMulticastDelegate<void(const TSharedRef<IWebBrowserWindow>&)> OnBrowserWindowCreated;

	void LoadURL(const FString& NewURL);
	void LoadString(const FString& Contents, const FString& DummyURL);
	void Reload();
	void StopLoad();
	void ExecuteJavascript(const FString& ScriptText);
	void BindUObject(const FString& Name, UObject* Object, bool bIsPermanent = true, const TArray<FString>& AllowedOrigins = TArray<FString>());
	void UnbindUObject(const FString& Name, UObject* Object = nullptr, bool bIsPermanent = true);
	FString GetUrl() const;
	FText GetTitleText() const;
	bool IsLoaded() const;
	bool IsLoading() const;
	void SetDeviceScale(float Scale);

	bool SupportsKeyboardFocus() const override { return true; }
	bool IsInteractable() const override { return true; }

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;
	void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;

	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseLeave(const FPointerEvent& MouseEvent) override;
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) override;
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override;

private:
	// Follows the painted size of the widget with the page's pixel size.
	void FollowGeometry(const FGeometry& AllottedGeometry) const;

	struct FPendingBinding
	{
		FString Name;
		TWeakObjectPtr<UObject> Object;
		bool bPermanent = true;
		TArray<FString> AllowedOrigins;
	};

	TSharedPtr<IWebBrowserWindow> BrowserWindow;
	bool bTriedWindow = false;
	FCreateBrowserWindowSettings PendingSettings;
	TArray<FPendingBinding> PendingBindings;
	FVector2D ViewportSize = FVector2D(1024.0, 768.0);
	FSlateBrush Brush;
	FOnLoadCompleted OnLoadCompleted;
	FOnLoadError OnLoadError;
	FOnUrlChanged OnUrlChanged;
	FDelegateHandle StateHandle;
	FDelegateHandle UrlHandle;
};
