// The in-scene guided tours of a play world: once the scene has settled it starts the scene tour of
// the shell in use, a tool panel's tour once the panel has stayed open a moment (or at once on its
// "?" button) and the drawing and measuring tours when those modes are entered. Each tour runs once
// per installation (the tour store); a panel's "?" button replays its tour any time.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/Tour/VornicTourTypes.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicSceneTourSubsystem.generated.h"

class AHUD;
class APlayerController;
class AVornicHUD;
class UVornicSceneUIRootBase;
class UVornicTourOverlay;
class UVornicTourRunner;

// Appends tour steps and hands back the new one for its remaining fields.
struct VORNICRIZIZIRI_API FVornicSceneTourSteps
{
	TArray<FVornicTourStep> Steps;

	FVornicTourStep& Add(const FName& Anchor, const FName& Icon, const FString& Title, const FString& Body, TFunction<void()> Action = nullptr);
	// A row of key caps with what they do.
	static FVornicTourControl Control(const TArray<FString>& Keys, const FString& Label);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneTourSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	enum class EShell : uint8
	{
		Desktop = 1,
		Mobile = 2,
		VR = 3,
		AR = 4,
	};
	enum class ETourKind : uint8
	{
		None = 0,
		Scene = 1,
		Panel = 2,
		Mode = 3,
	};

	// Seconds of quiet before the scene tour, and of a panel staying open before its tour.
	static constexpr float SceneQuietSeconds = 2.0f;
	static constexpr float PanelOpenSeconds = 0.6f;
	// The headset overlay's place among the UI manager's popups.
	static constexpr int32 VROverlayZOrder = 480;

	void Deinitialize() override;
	void Tick(float DeltaTime) override;
	TStatId GetStatId() const override;

	bool IsSceneQuiet(APlayerController* Controller) const;
	UVornicSceneUIRootBase* GetSceneRoot(APlayerController* Controller, EShell Shell) const;
	void BindRoot(UVornicSceneUIRootBase* Root);
	void HandlePanelHelp(EVornicSceneUITool Tool);
	void StartSceneTour(APlayerController* Controller, EShell Shell);
	void StartPanelTour(APlayerController* Controller, EShell Shell, UVornicSceneUIRootBase* Root, EVornicSceneUITool Tool);
	void StartModeTour(APlayerController* Controller, EShell Shell, bool bDrawing);
	static FName ModeTourId(bool bDrawing, EShell Shell);
	// NAME_None when the tool has no tour in the panel's present state.
	static FName PanelTourId(EVornicSceneUITool Tool, const UVornicSceneUIRootBase* Root);
	void EnsureCursor(APlayerController* Controller);
	void RestoreCursor();

	// The step catalogues.
	static TArray<FVornicTourStep> BuildVRSteps();
	static TArray<FVornicTourStep> BuildARSteps(UVornicSceneUIRootBase* ARRoot);
	static TArray<FVornicTourStep> BuildDesktopSteps(bool bMenuSteps);
	static TArray<FVornicTourStep> BuildMobileSteps(AVornicHUD* Hud, bool bMenuSteps);
	static TArray<FVornicTourStep> BuildPanelSteps(EVornicSceneUITool Tool, UVornicSceneUIRootBase* Root, EShell Shell);
	static TArray<FVornicTourStep> BuildModeSteps(bool bDrawing, EShell Shell);

	UVornicTourRunner* GetRunner() const { return Runner; }
	ETourKind GetRunningKind() const { return RunningKind; }
	EVornicSceneUITool GetRunningTool() const { return RunningTool; }
	bool IsSceneTourChecked() const { return bSceneTourChecked; }
	float GetQuietTime() const { return QuietTime; }
	float GetToolOpenTime() const { return ToolOpenTime; }
	EVornicSceneUITool GetPendingHelpTool() const { return PendingHelpTool; }
	bool IsCursorForced() const { return bCursorForced; }

protected:
	bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;

private:
	UVornicTourRunner* EnsureRunner();
	// Aborts the running tour silently, hides a forced pointer and forgets the kind.
	void AbortRunning();
	// Resets the quiet time and aborts a running tour.
	void ResetQuiet();
	// A centred overlay presented by the UI manager for the headset; null without the manager.
	UVornicTourOverlay* PresentVROverlay(APlayerController* Controller);
	// An overlay over the on-screen root, hosted by it; null when hosting fails.
	static UVornicTourOverlay* HostOverlay(UVornicSceneUIRootBase* Root, const TCHAR* Name);
	// The HUD's root in the viewport while the HUD uses the desktop or touch shell, or (AllowAR) the AR
	// shell; Create makes and shows the desktop or touch shell's root.
	static UVornicSceneUIRootBase* GetOnScreenRoot(AHUD* Hud, bool bCreate, bool bAllowAR);

	bool bSceneTourChecked = false;
	float QuietTime = 0.f;
	ETourKind RunningKind = ETourKind::None;
	EVornicSceneUITool RunningTool = EVornicSceneUITool::None;
	EVornicSceneUITool LastOpenTool = EVornicSceneUITool::None;
	float ToolOpenTime = 0.f;
	EVornicSceneUITool PendingHelpTool = EVornicSceneUITool::None;
	TWeakObjectPtr<UVornicSceneUIRootBase> BoundRoot;
	TWeakObjectPtr<APlayerController> CursorController;
	bool bMenuWasShown = false;
	bool bCursorForced = false;
	UPROPERTY(Transient)
	UVornicTourRunner* Runner = nullptr;
	FDelegateHandle HelpHandle;
	// A desktop scene tour whose menu was just opened starts on the next frame, once the menu's
	// parts are laid out and can be pointed at; its overlay is hosted already.
	TFunction<void()> DeferredStart;
	TWeakObjectPtr<UVornicTourOverlay> DeferredOverlay;
};
