// The user interface's mode (portal or scene), its overlays and its short on-screen messages.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Math/Color.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicUIManager.generated.h"

class AVornicVRMainMenuGUIActor;
class UVornicNewPortalDesktopLoadingOverlay;

UENUM(BlueprintType)
enum class EUIMode : uint8
{
	eInvalid = 0,
	ePORTAL = 1,
	eSCENE = 2,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnUIModeChanged, EUIMode);
DECLARE_MULTICAST_DELEGATE_OneParam(FOnMessageBoxRemoved, const FGuid&);

// What a message box's buttons do: the confirming (first) button runs the confirm callbacks, the
// other the cancel callbacks. Both buttons are offered when a cancel callback is bound or when
// bBothButtons asks for them.
struct FMessageCallbacks
{
	TArray<TFunction<void()>> Cancel;
	TArray<TFunction<void()>> Confirm;
	bool bBothButtons = false;
	bool OffersBothButtons() const { return bBothButtons || !Cancel.IsEmpty(); }
};

// A message box on the portal as it is shown.
struct FVornicMessageBox
{
	enum class ETone : uint8
	{
		Normal,
		// A title beginning "Error": with the warning icon.
		Error,
		// A title beginning "Success".
		Success,
	};
	FString Title;
	FString Message;
	FString ConfirmLabel;
	// Empty when only the confirming button is offered.
	FString CancelLabel;
	FString Icon;
	ETone Tone = ETone::Normal;
	bool bShowCloseButton = false;
	bool bOfferDontShowAgain = false;
	FMessageCallbacks Callbacks;
	TFunction<void(bool)> OnDontShowAgain;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicUIManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Switches to portal or scene mode, applies it and tells the listeners.
	void SetUIMode(EUIMode NewMode);
	EUIMode GetUIMode() const { return UIMode; }
	// Re-applies the current mode when it changed since it was last applied, and broadcasts it.
	void ApplyUIMode();
	// Closes every message box and loading overlay.
	void ClearOverlay();
	int32 GetNumOverlays() const { return NumOverlays; }
	void AddOverlay() { ++NumOverlays; }
	// Shows a short coloured message; it goes again after ScreenMessageSeconds.
	void ShowScreenMessage(const FString& Text, const FLinearColor& Colour);
	const FString& GetScreenMessage() const { return ScreenMessage; }
	const FLinearColor& GetScreenMessageColour() const { return ScreenMessageColour; }
	void SetIsVRMode(bool bInVRMode) { bIsVRMode = bInVRMode; }
	bool IsVRMode() const { return bIsVRMode; }
	// After the VR splash screen goes, the game instance's foreground events fire.
	void RemoveVRSplashScreen();

	// The room connection's notice ("reconnecting ...", empty when none).
	void SetConnectionNotice(const FString& Text) { ConnectionNotice = Text; }
	void ClearConnectionNotice() { ConnectionNotice.Empty(); }
	const FString& GetConnectionNotice() const { return ConnectionNotice; }
	// A modal message box with a title, a text and one or two buttons, kept open under its GUID until
	// a button is pressed or it is dismissed. Option is not used by the portal's box.
	FGuid ShowMessage(const FString& Title, const FString& Message, const FMessageCallbacks& Callbacks = FMessageCallbacks(),
		bool bShowCloseButton = false, const FString& ConfirmLabel = TEXT("OK"), const FString& CancelLabel = TEXT("Cancel"), int32 Option = 0,
		bool bOfferDontShowAgain = false, TFunction<void(bool)> OnDontShowAgain = nullptr, const FString& Icon = FString());
	// A box of text alone with its confirming button.
	FGuid ShowMessageBox(const FString& Text) { return ShowMessage(FString(), Text); }
	TArray<FGuid> GetMessageBoxGuids() const;
	// The box kept under the GUID, or null.
	const FVornicMessageBox* FindMessageBox(const FGuid& Guid) const { return MessageBoxes.Find(Guid); }
	// The user pressed a button of the box (the confirming one or the other): it closes and that
	// button's callbacks run. False when there is no such box or button.
	bool PressMessageButton(const FGuid& Guid, bool bConfirm);
	// Closes the message box kept under the GUID; false when there is none.
	bool DismissMessage(const FGuid& Guid);
	FOnMessageBoxRemoved OnMessageBoxRemoved;
	// A loading overlay with the localised text of Key, showing progress when asked; kept under the
	// returned GUID until HideLoading.
	FGuid ShowLoading(const FString& Key, bool bShowProgress);
	void HideLoading(const FGuid& Guid);
	// The overlay kept under the GUID, or null.
	UVornicNewPortalDesktopLoadingOverlay* GetLoadingWidget(const FGuid& Guid) const;
	int32 GetNumLoadingOverlays() const { return LoadingOverlays.Num(); }
	// Asks before quitting the application; asked again while the question is open, it quits.
	void ShowQuitMessage();
	FGuid QuitMessageGuid;

	// The in-world VR main menu: the one kept, if it is alive; spawned at the origin, owned by the
	// first viewer controller, when there is none.
	AVornicVRMainMenuGUIActor* GetVRGUIActor() const;
	AVornicVRMainMenuGUIActor* GetOrSpawnPortalMainGUIActor();

	// "RAM x.y GB\nGPU x.y GB" of two byte counts; "-" for a count below zero (not measured).
	static FString FormatMemoryReadout(int64 MainBytes, int64 GraphicsBytes);

	FOnUIModeChanged OnUIModeChanged;

	static constexpr float ScreenMessageSeconds = 4.0f;

private:
	void OnPostStartGameInstance();
	void OnAppEnterBackground();
	void OnAppEnteredForeground();
	void ApplyPortalMode_Internal();
	void ClearScreenMessage();

	EUIMode UIMode = EUIMode::eInvalid;
	EUIMode AppliedMode = EUIMode::eInvalid;
	int32 NumOverlays = 0;
	bool bIsVRMode = false;
	bool bInBackground = false;
	FString ScreenMessage;
	FLinearColor ScreenMessageColour = FLinearColor::White;
	FTimerHandle ScreenMessageTimer;
	FString ConnectionNotice;
	TMap<FGuid, FVornicMessageBox> MessageBoxes;
	// Owned by this manager.
	TMap<FGuid, UVornicNewPortalDesktopLoadingOverlay*> LoadingOverlays;
	TWeakObjectPtr<AVornicVRMainMenuGUIActor> VRGUIActor;
};
