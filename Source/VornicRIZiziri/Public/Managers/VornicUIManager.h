// The user interface's mode (portal or scene), its overlays and its short on-screen messages.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Math/Color.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicUIManager.generated.h"

UENUM(BlueprintType)
enum class EUIMode : uint8
{
	eInvalid = 0,
	ePORTAL = 1,
	eSCENE = 2,
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnUIModeChanged, EUIMode);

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
	// Message boxes kept open until dismissed, each under its GUID.
	FGuid ShowMessageBox(const FString& Text);
	TArray<FGuid> GetMessageBoxGuids() const;
	// Closes the message box kept under the GUID; false when there is none.
	bool DismissMessage(const FGuid& Guid);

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
	TMap<FGuid, FString> MessageBoxes;
};
