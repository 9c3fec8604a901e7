// The viewer's user-interface shell: the UI mode (portal or scene) with its frame-rate cap, message
// boxes and loading overlays kept by GUID, popups placed where the device needs them (the desktop
// viewport, the portal's root, the VR popup panel), the mouse cursor while a box is open, the quit
// question, the VR menu and splash; and the short screen messages, the connection notice and the
// frame counter. On a dedicated server it shows nothing.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/Delegate.h"
// The reflected lists of boxes, overlays and screen messages need their element types.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/VornicScreenMessage.h"
#include "Math/Color.h"
#include "Templates/SubclassOf.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "System/VornicDeviceGraphics.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicUIManager.generated.h"

class AVornicSceneUIFpsCounterActor;
class AVornicVRMainMenuGUIActor;
class AVornicVRPopupGUIActor;
class UUserWidget;
class UVornicNewPortalDesktopRoot;
class UVornicSceneUIFpsCounter;
class UVornicSceneUINoticePill;
class UVornicScreenMessageContainer;
class UWorld;
enum class EVornicFpsCorner : uint8;

UENUM(BlueprintType)
enum class EUIMode : uint8
{
	eInvalid = 0,
	ePORTAL = 1,
	eSCENE = 2,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnUIModeChanged, EUIMode);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnMessageBoxRemoved, const FGuid&);

// The confirm and cancel actions of a message box. Two buttons are shown when OnCancel has a bound
// action or bShowCancel asks for them; otherwise one.
struct FMessageCallbacks
{
	FSimpleMulticastDelegate OnCancel;
	FSimpleMulticastDelegate OnConfirm;
	bool bShowCancel = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicUIManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	UVornicUIManager();

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	// Forgets the modes, the VR actors, the boxes, overlays and VR popups.
	void Reset();

	// UI mode ------------------------------------------------------------------------------------
	// Requests a mode: nothing for the current one; otherwise applies it when it differs from the
	// applied one, caps the frame rate, and tells OnUIModeChanged.
	void SetUIMode(EUIMode NewMode);
	// Applies the requested mode again when the applied one differs (after a map load).
	void ApplyUIMode();
	EUIMode GetUIMode() const { return UIMode; }
	void SetIsVRMode(bool bInVRMode) { bIsVRMode = bInVRMode; }
	bool IsVRMode() const { return bIsVRMode; }

	// Message boxes -------------------------------------------------------------------------------
	// Opens a box from localisation keys (or texts) and returns its GUID. A title beginning "Error"
	// (any case) has the danger look, "Success" the success look. ZOrder is not used: boxes stand at
	// 500.
	FGuid ShowMessage(const FString& TitleKey, const FString& MessageKey, const FMessageCallbacks& Callbacks, bool bShowCloseButton = false,
		const FString& ConfirmLabel = TEXT("OK"), const FString& CancelLabel = TEXT("Cancel"), int32 ZOrder = 900,
		bool bShowDontShowAgain = false, TFunction<void(bool)> OnDontShowAgainChanged = nullptr, FName IconName = NAME_None);
	// Closes the box without running its actions; false when there is none.
	bool DismissMessage(const FGuid& Guid);
	// The open box under the GUID, or null.
	UVornicNewPortalDesktopConfirmModal* GetMessageModal(const FGuid& Guid) const;
	int32 NumMessageBoxes() const { return MessageModals.Num(); }
	// The GUIDs of the open boxes.
	TArray<FGuid> GetMessageBoxGuids() const;

	// Loading overlays ----------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	FGuid ShowLoading(const FString& NewText, bool WithProgress);
	void HideLoading(const FGuid& Guid);
	// The first live overlay carrying the GUID (null for a zero or unknown GUID).
	UVornicNewPortalDesktopLoadingOverlay* GetLoadingWidget(const FGuid& Guid) const;
	int32 NumLoadings() const { return ActiveLoadings.Num(); }
	// Closes every message box and loading overlay.
	void ClearOverlay();

	// Popups --------------------------------------------------------------------------------------
	// Shows a widget as a popup: in the viewport at ZOrder off VR; in VR on the visible portal root,
	// else on the VR popup panel.
	void PresentPopup(UUserWidget* Widget, int32 ZOrder);
	void WithdrawPopup(UUserWidget* Widget);
	void RemoveOverlay(UUserWidget* Widget) { WithdrawPopup(Widget); }
	// The portal's root widget while the portal is visible.
	UVornicNewPortalDesktopRoot* GetVisiblePortalRoot() const;

	// Quit, failures, updates ----------------------------------------------------------------------
	// Asks before quitting; asked again while the question is open, it quits.
	void ShowQuitMessage();
	// An information box of Title and Message; callable from any thread.
	UFUNCTION(BlueprintCallable)
	void OnDownloadFailed(const FString& Title, const FString& Message);
	void ShowUpdateWidget(bool bUnused);

	// VR menu and splash -------------------------------------------------------------------------
	AVornicVRMainMenuGUIActor* GetOrSpawnPortalMainGUIActor();
	// The VR main menu while it is alive; null otherwise (nothing is spawned).
	AVornicVRMainMenuGUIActor* GetVRGUIActor() const;
	AVornicVRPopupGUIActor* GetOrSpawnVRPopupActor();
	// The VR main menu's portal panel and the topmost VR popup.
	UFUNCTION(BlueprintCallable)
	void ShowVRPortalGUI();
	UUserWidget* GetVRSplashScreenWidget();
	UFUNCTION(BlueprintCallable)
	void RemoveVRSplashScreen();

	// Screen messages, notice, frame counter --------------------------------------------------------
	// A coloured line for 10 seconds; the zero GUID when the widgets cannot be had.
	FGuid ShowScreenMessage(const FString& Text, const FLinearColor& Color);
	// A coloured line kept until it is removed: neither its time nor newer lines take it away (it
	// says what goes on while it goes on, a recording of the user's microphone). In VR the kept lines
	// are shown in the headset too, in a pill of their own in a lower corner the frame counter leaves.
	FGuid ShowKeptScreenMessage(const FString& Text, const FLinearColor& Color);
	// The kept lines, oldest first, one a line (empty when none is kept).
	FString DescribeKeptScreenMessages() const;
	void ApplyKeptScreenMessagesInHeadset();
	void RemoveScreenMessage(const FGuid& Guid);
	// Sets or (with an empty text) clears the room connection's notice.
	void SetConnectionNotice(const FString& Text);
	void ClearConnectionNotice() { SetConnectionNotice(FString()); }
	const FString& GetConnectionNotice() const { return ConnectionNotice; }
	void ApplyConnectionNotice();
	// The headset's pills (the notice, the kept lines) follow the view while either has a text.
	void UpdateHeadsetTicker();
	// Re-reads the counter's settings and ticks it at once.
	void RefreshFpsCounter();
	bool ShouldShowFpsCounter() const;
	// "RAM x.y GB\nGPU x.y GB" of the memory readout, "-" for an unknown figure; empty when both are
	// unknown.
	FString DescribeMemory() const;
	bool TickFpsCounter(float DeltaTime);
	bool TickConnectionNotice(float DeltaTime);

	static constexpr float ScreenMessageSeconds = 10.0f;
	// A screen message holds at most this many characters (a line read in ten seconds, or a
	// script's traceback, is far shorter), cut with an ellipsis past it; and at most this many
	// messages are kept, the oldest leaving first (more lines than any screen shows).
	static constexpr int32 MaxScreenMessageChars = 8 * 1024;
	static constexpr int32 MaxScreenMessages = 64;
	static constexpr int32 LoadingZOrder = 400;
	static constexpr int32 FpsCounterZOrder = 450;
	static constexpr int32 MessageBoxZOrder = 500;
	static constexpr int32 ScreenMessageZOrder = 600;

	FOnUIModeChanged OnUIModeChanged;
	FOnUIModeChanged OnUIModeApplied;
	FOnMessageBoxRemoved OnMessageBoxRemoved;

	EUIMode UIMode = EUIMode::eInvalid;
	EUIMode AppliedUIMode = EUIMode::eInvalid;
	bool bIsVRMode = false;
	bool bIsDedicatedServer = false;

	UPROPERTY()
	TArray<UVornicNewPortalDesktopLoadingOverlay*> ActiveLoadings;
	UPROPERTY()
	TArray<UUserWidget*> PortalHostedPopups;
	UPROPERTY()
	TArray<UUserWidget*> VRHostedPopups;
	UPROPERTY()
	AVornicVRPopupGUIActor* VRPopupActor = nullptr;
	UPROPERTY()
	TMap<FGuid, UVornicNewPortalDesktopConfirmModal*> MessageModals;
	// Weak: the actor goes with its world.
	UPROPERTY()
	TWeakObjectPtr<AVornicVRMainMenuGUIActor> VRGUIActor;
	UPROPERTY()
	TArray<UUserWidget*> AllWidgets;
	bool bPopupCursorShown = false;
	FGuid QuitMessageGuid;
	UPROPERTY()
	TSubclassOf<UUserWidget> VRSplashGUIClass;
	UPROPERTY()
	UUserWidget* VRSplashGUIWidget = nullptr;

	UPROPERTY()
	UVornicSceneUIFpsCounter* FpsCounter = nullptr;
	UPROPERTY()
	UVornicSceneUIFpsCounter* FpsCounterVR = nullptr;
	TWeakObjectPtr<AVornicSceneUIFpsCounterActor> FpsCounterActor;
	float FpsCounterVRFontScale = -1.0f;
	FTSTicker::FDelegateHandle FpsTickerHandle;
	FDelegateHandle NoFileDialogHandle;
	bool bFpsSettingsLoaded = false;
	bool bShowFPS = false;
	int32 FpsPosition = 0;
	float FpsCounterFontScale = -1.0f;
	uint64 LastFpsFrameNumber = 0;
	double LastFpsSampleTime = 0.0;
	FString ConnectionNotice;
	UPROPERTY()
	UVornicSceneUINoticePill* NoticeVR = nullptr;
	TWeakObjectPtr<AVornicSceneUIFpsCounterActor> NoticeActor;
	UPROPERTY()
	UVornicSceneUINoticePill* KeptLinesVR = nullptr;
	TWeakObjectPtr<AVornicSceneUIFpsCounterActor> KeptLinesActor;
	FTSTicker::FDelegateHandle NoticeTickerHandle;
	FVornicMemoryReadout MemoryReadout;
	UPROPERTY()
	TSubclassOf<UUserWidget> ScreenMessageWidgetClass;
	UPROPERTY()
	TSubclassOf<UUserWidget> ScreenMessageContainerWidgetClass;
	UPROPERTY()
	TMap<FGuid, UVornicScreenMessage*> ScreenMessages;
	TSet<FGuid> KeptScreenMessages;
	UPROPERTY()
	UVornicScreenMessageContainer* VornicScreenMessageContainer = nullptr;

private:
	// Shows Text in the headset in Pill, which Actor presents in Corner of the user's view; without a
	// text or outside VR the actor goes.
	void PresentHeadsetPill(UVornicSceneUINoticePill*& Pill, TWeakObjectPtr<AVornicSceneUIFpsCounterActor>& Actor, const FString& Text, EVornicFpsCorner Corner);
	void ApplyPortalMode_Internal();
	void ApplySceneMode_Internal();
	void ApplyFPSLimit_Internal();
	void OnSceneStart() {}
	void HandleMessageModalClosed(FGuid Guid);
	void ShowPopupCursor();
	void RestorePopupCursor();
	void CheckForBrandingFinished();
	void OnPreLoadMap(const FString& MapName);
	void OnPostLoadMap(UWorld* /*World*/) {}
	void OnPostStartGameInstance();
	void OnAppEnterBackground() {}
	void OnAppEnteredForeground() {}
	// The two frame-counter settings: the user's show-FPS setting and the corner (0..3).
	void ReadFpsSettings();
	// A standalone headset, or a desktop computer in VR mode.
	bool IsVRShell() const;
	// A desktop computer outside VR, or a touch screen.
	bool IsDesktopShell() const;
	UWorld* GetManagerWorld() const;
	// Adds the line; Seconds <= 0 keeps it until it is removed.
	FGuid AddScreenMessage(const FString& Text, const FLinearColor& Color, float Seconds);
	// Below MaxScreenMessages kept messages: those whose time is up are forgotten, then the
	// oldest shown line goes.
	void MakeRoomForScreenMessage();
};
