// One web page: a browser target of its own that loads addresses or HTML text, runs scripts, makes
// objects reachable from its scripts as window.ue.<name>, takes key and mouse events and keeps its
// pixels (with alpha) in a texture. Every event is raised on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Input/Reply.h"
#include "Misc/Optional.h"

class FCharacterEvent;
class FKeyEvent;
class FPointerEvent;
class UObject;
class UTexture;
struct FGeometry;

enum class EWebBrowserDocumentState : uint8
{
	// Nothing was loaded yet.
	NoDocument,
	Loading,
	Completed,
	// The last load failed, was refused or did not finish in time.
	Error,
};

// A response for a request that a page makes under an intercepted address.
struct FWebBrowserResource
{
	TArray<uint8> Data;
	FString MimeType = TEXT("application/octet-stream");
};

class WEBBROWSER_API IWebBrowserWindow
{
public:
	virtual ~IWebBrowserWindow() = default;

	// Loads an http(s) address or about:blank; anything else is refused (logged, Error state).
	virtual void LoadURL(const FString& NewURL) = 0;
	// Loads HTML text as the document at DummyURL. Under an http(s) address the document (and, with
	// request interception, everything else the page asks for under that origin) is answered here,
	// never by the network; under any other address the text becomes a data address.
	virtual void LoadString(const FString& Contents, const FString& DummyURL) = 0;
	virtual void Reload() = 0;
	virtual void StopLoad() = 0;
	// Runs the script in the current document; nothing comes back.
	virtual void ExecuteJavascript(const FString& Script) = 0;

	// Makes the object's reflected functions callable from the page as window.ue.<name>.<function>
	// (names lower-cased; arguments converted to the parameters, the result handed to a promise).
	// A permanent binding is there from the start of every later document; otherwise it lives in
	// the current document only. AllowedOrigins (scheme://host[:port]) limits the documents that
	// get it and whose calls are accepted; empty means every document.
	virtual void BindUObject(const FString& Name, UObject* Object, bool bIsPermanent = true, const TArray<FString>& AllowedOrigins = TArray<FString>()) = 0;
	virtual void UnbindUObject(const FString& Name, UObject* Object = nullptr, bool bIsPermanent = true) = 0;

	virtual FString GetUrl() const = 0;
	virtual FString GetTitle() const = 0;
	virtual EWebBrowserDocumentState GetDocumentLoadingState() const = 0;
	// False once the browser process or this page's target is gone.
	virtual bool IsValid() const = 0;

	// The size of the page's pixels; the page's layout size is that divided by the device scale.
	virtual void SetViewportSize(FIntPoint PixelSize) = 0;
	virtual FIntPoint GetViewportSize() const = 0;
	// Pixels per layout pixel (the page's devicePixelRatio), 0.25 to 8; other values are refused.
	virtual void SetDeviceScale(float Scale) = 0;
	virtual float GetDeviceScale() const = 0;

	// The page's last picture (BGRA with alpha, straight); null before the first.
	virtual UTexture* GetTexture() const = 0;
	// Alpha of the last picture at a normalised position (0..1 across and down); unset without one.
	virtual TOptional<uint8> GetAlphaAt(const FVector2D& UV) const = 0;
	// How many pictures arrived (grows with every new picture).
	virtual uint64 GetPictureSerial() const = 0;

	// Input. Positions come from the widget geometry the event is routed through.
	virtual FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) = 0;
	virtual FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) = 0;
	virtual FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) = 0;
	virtual FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) = 0;
	virtual FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) = 0;
	virtual void OnMouseLeave(const FPointerEvent& MouseEvent) = 0;
	virtual bool OnKeyDown(const FKeyEvent& InKeyEvent) = 0;
	virtual bool OnKeyUp(const FKeyEvent& InKeyEvent) = 0;
	virtual bool OnKeyChar(const FCharacterEvent& InCharacterEvent) = 0;
	virtual void OnFocus(bool bSetFocus) = 0;

	DECLARE_MULTICAST_DELEGATE_OneParam(FOnDocumentStateChanged, EWebBrowserDocumentState);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnUrlChanged, const FString&);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnTitleChanged, const FString&);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnPopup, const FString& /* Url */);
	// A text field of the page took the focus (with its text), or the page has none focused now.
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnShowKeyboard, const FString& /* FieldText */);
	DECLARE_MULTICAST_DELEGATE(FOnDismissKeyboard);
	DECLARE_MULTICAST_DELEGATE(FOnNeedsRedraw);
	// Answers a request that the page makes under an intercepted origin; false: 404.
	DECLARE_DELEGATE_RetVal_TwoParams(bool, FOnResourceRequest, const FString& /* Url */, FWebBrowserResource& /* Out */);

	FOnDocumentStateChanged& OnDocumentStateChanged() { return DocumentStateChangedEvent; }
	FOnUrlChanged& OnUrlChanged() { return UrlChangedEvent; }
	FOnTitleChanged& OnTitleChanged() { return TitleChangedEvent; }
	// The page opened a window; it is closed at once and its address reported.
	FOnPopup& OnPopup() { return PopupEvent; }
	FOnShowKeyboard& OnShowKeyboard() { return ShowKeyboardEvent; }
	FOnDismissKeyboard& OnDismissKeyboard() { return DismissKeyboardEvent; }
	// A new picture is in the texture.
	FOnNeedsRedraw& OnNeedsRedraw() { return NeedsRedrawEvent; }
	FOnResourceRequest& OnResourceRequest() { return ResourceRequestDelegate; }

protected:
	FOnDocumentStateChanged DocumentStateChangedEvent;
	FOnUrlChanged UrlChangedEvent;
	FOnTitleChanged TitleChangedEvent;
	FOnPopup PopupEvent;
	FOnShowKeyboard ShowKeyboardEvent;
	FOnDismissKeyboard DismissKeyboardEvent;
	FOnNeedsRedraw NeedsRedrawEvent;
	FOnResourceRequest ResourceRequestDelegate;
};
