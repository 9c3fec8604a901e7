// A page of the process-wide chromium: one browser target, attached as a session of the DevTools
// connection. Everything asked before the browser is ready is kept and done once it is.
#pragma once

#include "CoreMinimal.h"
#include "DevToolsIntake.h"
#include "IWebBrowserSingleton.h"
#include "IWebBrowserWindow.h"
#include "Misc/RefillBudget.h"
#include "WebBrowserBindings.h"

class FDevToolsConnection;
class FJsonObject;
class UWebBrowserTexture;

struct FWebBrowserTimings
{
	double LoadTimeout = 30.0;
	double FrameInterval = 0.05;
	// Pictures larger than this many pixels are taken in bands (each a message of its own).
	int64 MaxPicturePixels = int64(1) << 21;
	// New windows a page may open: a budget that refills, and how many may be open at once.
	double PopupsPerSecond = 2.0;
	double PopupBurst = 8.0;
	int32 MaxOpenPopups = 4;
};

class FChromiumBrowserWindow : public IWebBrowserWindow, public TSharedFromThis<FChromiumBrowserWindow>
{
public:
	FChromiumBrowserWindow(const FCreateBrowserWindowSettings& InSettings, const FWebBrowserTimings& InTimings);
	~FChromiumBrowserWindow() override;

	// IWebBrowserWindow
	void LoadURL(const FString& NewURL) override;
	void LoadString(const FString& Contents, const FString& DummyURL) override;
	void Reload() override;
	void StopLoad() override;
	void ExecuteJavascript(const FString& Script) override;
	void BindUObject(const FString& Name, UObject* Object, bool bIsPermanent, const TArray<FString>& AllowedOrigins) override;
	void UnbindUObject(const FString& Name, UObject* Object, bool bIsPermanent) override;
	FString GetUrl() const override { return CurrentUrl; }
	FString GetTitle() const override { return Title; }
	EWebBrowserDocumentState GetDocumentLoadingState() const override { return DocumentState; }
	bool IsValid() const override { return State != EState::Gone; }
	void SetViewportSize(FIntPoint PixelSize) override;
	FIntPoint GetViewportSize() const override { return ViewportSize; }
	void SetDeviceScale(float Scale) override;
	float GetDeviceScale() const override { return DeviceScale; }
	UTexture* GetTexture() const override;
	TOptional<uint8> GetAlphaAt(const FVector2D& UV) const override;
	uint64 GetPictureSerial() const override { return PictureSerial; }
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseWheel(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseLeave(const FPointerEvent& MouseEvent) override;
	bool OnKeyDown(const FKeyEvent& InKeyEvent) override;
	bool OnKeyUp(const FKeyEvent& InKeyEvent) override;
	bool OnKeyChar(const FCharacterEvent& InCharacterEvent) override;
	void OnFocus(bool bSetFocus) override;

	// From the browser.
	void HandleBrowserReady(const TSharedPtr<FDevToolsConnection>& InConnection);
	void HandleBrowserLost(const FString& Why);
	// The browser stopped and starts again: true when the page waits to be opened in the new one.
	bool HandleBrowserRestart(const FString& Why);
	void HandleTargetInfo(const FString& InTitle);
	void HandlePopup(const FString& Url);
	// Whether this page may have one more window now, beside OpenNow of its windows not closed yet:
	// within its budget of new windows and its cap of open ones; one past them is counted with the
	// page's drops (said once a burst).
	bool AdmitPopup(int32 OpenNow, double Now);
	void HandleTargetGone(const FString& Why);
	void HandleCrash();
	void Tick(double Now);

	const FString& GetTargetId() const { return TargetId; }
	// What was dropped of this page's messages as they arrived (its session's so far).
	FDevToolsDrops GetDrops() const;
	// Sends a DevTools command to this page's session (once attached).
	void SendCommand(const FString& Method, const TSharedPtr<FJsonObject>& Params) { Send(Method, Params); }
	// The layout size of the page (pixels divided by the device scale).
	FIntPoint GetLayoutSize() const;

private:
	enum class EState : uint8
	{
		WaitingForBrowser,
		Attaching,
		Attached,
		Gone,
	};

	struct FPicture;
	struct FEventRow
	{
		FString Method;
		void (*Handle)(FChromiumBrowserWindow& Self, const TSharedPtr<FJsonObject>& Params);
	};
	static const TArray<FEventRow>& EventRows();

	void Send(const FString& Method, const TSharedPtr<FJsonObject>& Params, TFunction<void(const struct FDevToolsReply&)> OnReply = nullptr);
	void HandleEvent(const FString& Method, const TSharedPtr<FJsonObject>& Params);
	void HandleFrameNavigated(const TSharedPtr<FJsonObject>& Params);
	void HandleFrameStartedLoading(const TSharedPtr<FJsonObject>& Params);
	void HandleLoadEvent();
	void HandleScreencastFrame(const TSharedPtr<FJsonObject>& Params);
	void HandleDialog(const TSharedPtr<FJsonObject>& Params);
	void HandleContextCreated(const TSharedPtr<FJsonObject>& Params);
	// Forgets the session: the page waits for a browser to be opened in afresh.
	void PrepareReopen();
	void SetUpSession();
	void FinishSetUp();
	void Navigate(const FString& Url);
	void BeginLoad();
	void CompleteLoad();
	void FailLoad(const FString& Why);
	void SetDocumentState(EWebBrowserDocumentState NewState);
	TSharedPtr<FJsonObject> MakeMetrics() const;
	void SendMetrics(TFunction<void(const struct FDevToolsReply&)> OnDone = nullptr);
	void SendInterception(TFunction<void(const struct FDevToolsReply&)> OnDone = nullptr);
	void SendDocumentScript(TFunction<void(const struct FDevToolsReply&)> OnDone = nullptr);
	void HandleRequest(const TSharedPtr<FJsonObject>& Params);
	void HandleBindingCall(const TSharedPtr<FJsonObject>& Params);
	void RequestPicture() { bPictureWanted = true; }
	void TakePicture(double Now);
	void SendInput(const FString& Method, const TSharedPtr<FJsonObject>& Params, TFunction<void(const struct FDevToolsReply&)> OnReply = nullptr);
	void SendInputNow(const FString& Method, const TSharedPtr<FJsonObject>& Params, TFunction<void(const struct FDevToolsReply&)> OnReply);
	void SendScreenshot(const TSharedPtr<FJsonObject>& Params, TFunction<void(const struct FDevToolsReply&)> OnReply);
	void FinishPicture();
	void TakeBands(int32 PixelWidth, int32 PixelHeight, double PageX, double PageY);
	void TakeBand(const TSharedRef<FPicture>& Picture, int32 Top, int32 BandRows, double PageX, double PageY);
	void ApplyPicture(uint64 Serial, int32 Width, int32 Height, TArray<uint8>&& Pixels);
	bool SendMouse(const TCHAR* Type, const FGeometry& MyGeometry, const FPointerEvent& MouseEvent, int32 ClickCount);
	void SendKey(const TCHAR* Type, const FKeyEvent& InKeyEvent);

	FCreateBrowserWindowSettings Settings;
	FWebBrowserTimings Timings;
	EState State = EState::WaitingForBrowser;
	TSharedPtr<FDevToolsConnection> Connection;
	FString TargetId;
	FString SessionId;
	FString MainFrameId;
	bool bSettingUp = false;
	uint32 SetUpGeneration = 0;

	// The address to go to once attached (the last one asked for).
	TOptional<FString> PendingNavigation;
	TArray<FString> PendingScripts;
	// The HTML text answered for its address, and the origins whose requests are answered here.
	FString StringDocumentUrl;
	FString StringDocumentContents;
	TArray<FString> InterceptedOrigins;

	FWebBrowserBindings Bindings;
	FString DocumentScriptId;
	TMap<int32, FString> ContextOrigins;

	EWebBrowserDocumentState DocumentState = EWebBrowserDocumentState::NoDocument;
	FString CurrentUrl;
	FString Title;
	uint64 LoadSerial = 0;
	uint64 FailedSerial = 0;
	// A page's malformed and refused calls are logged once each: a page may send thousands.
	bool bLoggedMalformedCall = false;
	bool bLoggedRefusedCall = false;
	double LoadDeadline = 0.0;
	bool bIgnoreNextLoadEvent = false;
	FString LastNavigation;
	// Opened again (after a crash or in a restarted browser) and not loaded since.
	bool bReopened = false;
	FDevToolsDropReport DropReport;
	// The budget starts full with the page's first window.
	FRefillBudget PopupBudget;
	bool bPopupBudgetStarted = false;
	int64 PopupDrops = 0;

	FIntPoint ViewportSize;
	float DeviceScale = 1.f;
	int32 PressedButtons = 0;
	int32 LastClickCount = 1;

	UWebBrowserTexture* Texture = nullptr;
	bool bPictureWanted = true;
	bool bPictureInFlight = false;
	// The page changed while a picture was taken (perhaps because of it), and the picture taken to
	// settle that, during which such changes are not counted again.
	bool bChangedDuringPicture = false;
	bool bNextPictureChecks = false;
	bool bCheckingPicture = false;
	double LastPictureTime = -1.0e9;
	uint64 PictureRequestSerial = 0;
	uint64 PictureSerial = 0;
	// Input and size changes held back while chromium takes a picture.
	struct FHeldCommand
	{
		FString Method;
		TSharedPtr<FJsonObject> Params;
		TFunction<void(const struct FDevToolsReply&)> OnReply;
	};
	// Pictures asked for whose metrics are not set again yet.
	int32 ScreenshotsPending = 0;
	int32 InputInFlight = 0;
	TArray<FHeldCommand> HeldInput;
	// A new document takes no input before its first frame (chromium drops it): input waits until
	// the page has drawn one (a screencast frame, or the page's own answer that two of its
	// animation frames have passed), however long a loaded machine takes for it.
	bool bAwaitingFirstFrame = false;
	// Which document's first frame is asked for: an answer for an earlier one changes nothing.
	uint32 FirstFrameAsk = 0;
	void ReleaseHeldInput();
	// Calls Then once the page has drawn Frames animation frames from now, or once it cannot say
	// (the ask failed, the document went): the page ends the wait, not a time.
	void AfterPageFrames(int32 Frames, TFunction<void()> Then);
};
