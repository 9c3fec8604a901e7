// The controller behind the AR shell root: turns the root's buttons into calls on the AR pawn, the
// player controller, the UI manager's confirmations, the game instance and the screenshot service,
// and feeds the root the highlighted tool, the scan phase, the model's dimensions and whether the
// AR-only features apply. A core ticker polls the pawn five times a second.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "Delegates/Delegate.h"
#include "System/VornicRIZiziriEnums.h"
#include "UObject/Object.h"
#include "VornicSceneUIARBinder.generated.h"

class AVornicARPawn;
class AVornicTransformNode;
class UVornicSceneUIARRoot;
class UVornicShotGUI;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIARBinder : public UObject
{
	GENERATED_BODY()

public:
	// Seconds after which a capture whose screenshot never completed frees the button again.
	static constexpr double CaptureTimeoutSeconds = 5.0;

	void BeginDestroy() override;

	// Binds to a root in a navigation mode; no root only unbinds.
	void Bind(UVornicSceneUIARRoot* InRoot, ENavigationMode InNavMode);
	void Unbind();

	void HandleARTool(int32 Tool);
	void HandleResetTransform();
	void HandleResetPlacement();
	void HandleRealScale();
	void HandleSwitchView();
	void HandleCapture();
	void HandleHome();
	void HandleUIVisibilityChanged(bool bVisible);

	void ApplyInteractionMode();
	bool TickState(float DeltaTime);
	void HandleShotProcessed();
	void ShowCapturedShot();

	bool IsCapturePending() const { return ScreenshotHandle.IsValid(); }
	// The file name of a capture taken at that local time, with its sequence number.
	static FString CaptureFileName(const FDateTime& LocalTime, int32 Sequence);

	UPROPERTY(Transient)
	UVornicSceneUIARRoot* Root = nullptr;
	UPROPERTY(Transient)
	AVornicTransformNode* SceneModel = nullptr;
	UPROPERTY(Transient)
	UVornicShotGUI* CaptureWidget = nullptr;

	ENavigationMode NavMode = ENavigationMode::eAR;
	int32 ActiveTool = 0;
	FVector BaseSizeMeters = FVector::ZeroVector;
	FVector BaseScale = FVector(1.0, 1.0, 1.0);
	FTSTicker::FDelegateHandle TickerHandle;
	FDelegateHandle ScreenshotHandle;
	FString PendingShotPath;

private:
	AVornicARPawn* GetARPawn() const;
	// The reset and home questions: Confirm runs only while this binder is alive.
	void AskToConfirm(const TCHAR* TitleKey, const TCHAR* MessageKey, const TCHAR* ConfirmLabel, TFunction<void(UVornicSceneUIARBinder&)> Confirm);
	// Ends a pending capture without showing anything.
	void AbandonCapture();
	void RemoveCaptureTimeout();

	FTSTicker::FDelegateHandle CaptureTimeoutHandle;
};
